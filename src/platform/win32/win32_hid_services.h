// The HID services on Windows: thin wrappers over hid.dll and SetupAPI,
// keeping their results and last-error numbers.
#pragma once

#include "platform/hid_services.h"

namespace nuv {

// Win32NativeHost keeps one of these as hid_ and, unless the caller passes its own DeviceServices,
// hands it with the device-tree services to the Host.
class Win32HidServices : public HidServices {
public:
    // As a member it hides the Windows function of the same name inside this class, so callers
    // reach the error through the HidServices interface.
    uint32_t GetLastError() override;

    // A set from GetInterfaceSet is walked by member index with EnumInterface and
    // GetInterfaceDetail, then handed back to DestroyInterfaceSet.
    DeviceInfoSet GetInterfaceSet() override;
    bool EnumInterface(DeviceInfoSet set, uint32_t memberIndex) override;
    bool GetInterfaceDetail(DeviceInfoSet set, uint32_t memberIndex, char* pathBuffer, uint32_t bufferSize,
                            uint32_t& requiredSize) override;
    void DestroyInterfaceSet(DeviceInfoSet set) override;

    DeviceHandle OpenDevice(const std::string& path) override;
    void CloseDevice(DeviceHandle handle) override;

    // Data from GetPreparsedData is what GetCaps reads and what FreePreparsedData later releases.
    bool GetPreparsedData(DeviceHandle handle, PreparsedData& data) override;
    bool GetCaps(PreparsedData data, HidCaps& caps) override;
    void FreePreparsedData(PreparsedData data) override;
    bool GetAttributes(DeviceHandle handle, HidAttributes& attributes) override;

    bool SetFeature(DeviceHandle handle, const uint8_t* report, uint32_t length) override;
    bool GetFeature(DeviceHandle handle, uint8_t* report, uint32_t length) override;
};

}  // namespace nuv
