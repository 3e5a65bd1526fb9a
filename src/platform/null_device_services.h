// Device services of a host with no HID interfaces and no device nodes.
#pragma once

#include "platform/device_services.h"

namespace nuv {

class NullHidServices : public HidServices {
public:
    uint32_t GetLastError() override { return lastError_; }
    // Set 1 can be passed back to any call. Its enumeration ends at index 0 with
    // kErrorNoMoreItems, so no interface is ever listed.
    DeviceInfoSet GetInterfaceSet() override { return 1; }
    bool EnumInterface(DeviceInfoSet, uint32_t) override { return Fail(kErrorNoMoreItems); }
    bool GetInterfaceDetail(DeviceInfoSet, uint32_t, char*, uint32_t, uint32_t&) override {
        return Fail(kErrorNoMoreItems);
    }
    void DestroyInterfaceSet(DeviceInfoSet) override {}
    // Opening yields handle 0 without changing the last error. The queries on that handle return
    // false without recording an error.
    DeviceHandle OpenDevice(const std::string&) override { return 0; }
    void CloseDevice(DeviceHandle) override {}
    bool GetPreparsedData(DeviceHandle, PreparsedData&) override { return false; }
    bool GetCaps(PreparsedData, HidCaps&) override { return false; }
    void FreePreparsedData(PreparsedData) override {}
    bool GetAttributes(DeviceHandle, HidAttributes&) override { return false; }
    // Feature reports fail with kErrorInvalidHandle, the same error a closed or unknown handle
    // gives.
    bool SetFeature(DeviceHandle, const uint8_t*, uint32_t) override { return Fail(kErrorInvalidHandle); }
    bool GetFeature(DeviceHandle, uint8_t*, uint32_t) override { return Fail(kErrorInvalidHandle); }

private:
    // The Fail helper records the code for GetLastError and returns false. This lets each failing
    // override be a single return.
    bool Fail(uint32_t error) {
        lastError_ = error;
        return false;
    }
    uint32_t lastError_ = 0;
};

class NullDeviceTreeServices : public DeviceTreeServices {
public:
    uint32_t GetLastError() override { return lastError_; }
    DeviceInfoSet GetDeviceSet() override { return 1; }
    bool EnumDevice(DeviceInfoSet, uint32_t, DeviceInfoData&) override { return Fail(kErrorNoMoreItems); }
    bool GetHardwareIds(DeviceInfoSet, const DeviceInfoData&, uint8_t*, uint32_t, uint32_t&) override {
        // Hardware IDs fail with kErrorInvalidData. Enumeration has already ended with no device,
        // so any use of them is refused.
        return Fail(kErrorInvalidData);
    }
    // Removal returns false without recording an error. GetLastError then still reports the
    // previous failure.
    bool RemoveDevice(DeviceInfoSet, const DeviceInfoData&) override { return false; }
    void DestroyDeviceSet(DeviceInfoSet) override {}
    // The configuration-manager calls all succeed. The machine and root node are given the value
    // 1, and re-enumeration does nothing.
    uint32_t CmConnectMachine(CmMachine& machine) override { machine = 1; return kCrSuccess; }
    uint32_t CmLocateRootNode(DevInst& root, CmMachine) override { root = 1; return kCrSuccess; }
    uint32_t CmReenumerateDevNode(DevInst, uint32_t, CmMachine) override { return kCrSuccess; }
    uint32_t CmDisconnectMachine(CmMachine) override { return kCrSuccess; }

private:
    bool Fail(uint32_t error) {
        lastError_ = error;
        return false;
    }
    uint32_t lastError_ = 0;
};

// Both halves, for a host that has no device to offer.
struct NullDeviceServices {
    NullHidServices hid;
    NullDeviceTreeServices deviceTree;
    // The returned services refer to the two members, so this object must outlive its use of them.
    DeviceServices services() { return {hid, deviceTree}; }
};

}  // namespace nuv
