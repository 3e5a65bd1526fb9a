// The HID services on Linux: hidapi's hidraw backend (over libudev) lists the
// hidraw interfaces with the usage pairs of their report descriptors and
// their USB identities, opens them and carries the 64-byte feature reports.
// Results and failure numbers are those of the Windows calls they stand for;
// errno is translated where a call returns.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/hid_services.h"
#include "platform/posix/access_refusals.h"

struct hid_device_;

namespace nuv {

class HidrawHidServices : public HidServices {
public:
    explicit HidrawHidServices(AccessRefusals& refusals);
    ~HidrawHidServices() override;
    HidrawHidServices(const HidrawHidServices&) = delete;
    HidrawHidServices& operator=(const HidrawHidServices&) = delete;

    uint32_t GetLastError() override { return lastError_; }
    DeviceInfoSet GetInterfaceSet() override;
    bool EnumInterface(DeviceInfoSet set, uint32_t memberIndex) override;
    bool GetInterfaceDetail(DeviceInfoSet set, uint32_t memberIndex, char* pathBuffer, uint32_t bufferSize,
                            uint32_t& requiredSize) override;
    void DestroyInterfaceSet(DeviceInfoSet set) override;
    DeviceHandle OpenDevice(const std::string& path) override;
    void CloseDevice(DeviceHandle handle) override;
    bool GetPreparsedData(DeviceHandle handle, PreparsedData& data) override;
    bool GetCaps(PreparsedData data, HidCaps& caps) override;
    void FreePreparsedData(PreparsedData data) override;
    bool GetAttributes(DeviceHandle handle, HidAttributes& attributes) override;
    bool SetFeature(DeviceHandle handle, const uint8_t* report, uint32_t length) override;
    bool GetFeature(DeviceHandle handle, uint8_t* report, uint32_t length) override;

    std::size_t OpenHandles() const { return handles_.size(); }

private:
    // One top-level collection of a hidraw node, as Windows would list it.
    struct Interface {
        std::string path;
        std::string node;
        HidCaps caps;
        HidAttributes attributes;
    };
    struct OpenInterface {
        hid_device_* device = nullptr;
        Interface interface;
    };

    static std::vector<Interface> PresentInterfaces();
    bool Fail(uint32_t error);
    OpenInterface* FindOpen(DeviceHandle handle);
    bool CheckReport(DeviceHandle handle, const uint8_t* report, uint32_t length, OpenInterface*& open);

    AccessRefusals& refusals_;
    std::map<DeviceInfoSet, std::vector<Interface>> sets_;
    std::map<DeviceHandle, OpenInterface> handles_;
    std::map<PreparsedData, HidCaps> preparsed_;
    uintptr_t nextId_ = 1;
    uint32_t lastError_ = 0;
};

}  // namespace nuv
