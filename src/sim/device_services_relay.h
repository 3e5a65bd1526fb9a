// Device services that pass every call on to a target chosen later. Lets a
// host be built before the simulated hub that needs the host's clock.
#pragma once

#include <optional>
#include <string>

#include "platform/device_services.h"
#include "platform/null_device_services.h"

namespace nuv::sim {

// Forwards each HID call, arguments and result unchanged, to the current target; until SetTarget
// names one, calls reach the null services held inside, so target_ is never null.
class HidServicesRelay : public HidServices {
public:
    // A null target falls back to the built-in null services; the target is not owned here and
    // must outlive its use.
    void SetTarget(HidServices* target) { target_ = target ? target : &none_; }

    // Handles and sets pass through as they are, so one obtained before a SetTarget is handed to
    // the new target afterwards.
    uint32_t GetLastError() override { return target_->GetLastError(); }
    DeviceInfoSet GetInterfaceSet() override { return target_->GetInterfaceSet(); }
    bool EnumInterface(DeviceInfoSet set, uint32_t index) override { return target_->EnumInterface(set, index); }
    bool GetInterfaceDetail(DeviceInfoSet set, uint32_t index, char* path, uint32_t size,
                            uint32_t& required) override {
        return target_->GetInterfaceDetail(set, index, path, size, required);
    }
    void DestroyInterfaceSet(DeviceInfoSet set) override { target_->DestroyInterfaceSet(set); }
    DeviceHandle OpenDevice(const std::string& path) override { return target_->OpenDevice(path); }
    void CloseDevice(DeviceHandle handle) override { target_->CloseDevice(handle); }
    bool GetPreparsedData(DeviceHandle handle, PreparsedData& data) override {
        return target_->GetPreparsedData(handle, data);
    }
    bool GetCaps(PreparsedData data, HidCaps& caps) override { return target_->GetCaps(data, caps); }
    void FreePreparsedData(PreparsedData data) override { target_->FreePreparsedData(data); }
    bool GetAttributes(DeviceHandle handle, HidAttributes& attributes) override {
        return target_->GetAttributes(handle, attributes);
    }
    bool SetFeature(DeviceHandle handle, const uint8_t* report, uint32_t length) override {
        return target_->SetFeature(handle, report, length);
    }
    bool GetFeature(DeviceHandle handle, uint8_t* report, uint32_t length) override {
        return target_->GetFeature(handle, report, length);
    }

private:
    // Held by value, so the fallback lives exactly as long as the relay.
    NullHidServices none_;
    HidServices* target_ = &none_;
};

// The same forwarding for the device-tree calls, with its own null fallback.
class DeviceTreeRelay : public DeviceTreeServices {
public:
    // As for the HID half, a null target means the built-in null services.
    void SetTarget(DeviceTreeServices* target) { target_ = target ? target : &none_; }

    uint32_t GetLastError() override { return target_->GetLastError(); }
    DeviceInfoSet GetDeviceSet() override { return target_->GetDeviceSet(); }
    bool EnumDevice(DeviceInfoSet set, uint32_t index, DeviceInfoData& member) override {
        return target_->EnumDevice(set, index, member);
    }
    bool GetHardwareIds(DeviceInfoSet set, const DeviceInfoData& member, uint8_t* buffer, uint32_t size,
                        uint32_t& required) override {
        return target_->GetHardwareIds(set, member, buffer, size, required);
    }
    bool RemoveDevice(DeviceInfoSet set, const DeviceInfoData& member) override {
        return target_->RemoveDevice(set, member);
    }
    void DestroyDeviceSet(DeviceInfoSet set) override { target_->DestroyDeviceSet(set); }
    uint32_t CmConnectMachine(CmMachine& machine) override { return target_->CmConnectMachine(machine); }
    uint32_t CmLocateRootNode(DevInst& root, CmMachine machine) override {
        return target_->CmLocateRootNode(root, machine);
    }
    uint32_t CmReenumerateDevNode(DevInst node, uint32_t flags, CmMachine machine) override {
        return target_->CmReenumerateDevNode(node, flags, machine);
    }
    // Forwards the disconnect like every other call, so a machine connected before a SetTarget is
    // disconnected on the new target.
    uint32_t CmDisconnectMachine(CmMachine machine) override { return target_->CmDisconnectMachine(machine); }

private:
    NullDeviceTreeServices none_;
    DeviceTreeServices* target_ = &none_;
};

// Both halves; no target: a host with no devices.
class DeviceServicesRelay {
public:
    // Both halves are switched in one call so they always forward to the same DeviceServices or
    // both to null services.
    void SetTarget(std::optional<DeviceServices> target) {
        hid_.SetTarget(target ? &target->hid : nullptr);
        deviceTree_.SetTarget(target ? &target->deviceTree : nullptr);
    }
    // Hands out the relays themselves, so a host built with them follows every later SetTarget
    // without being rebuilt.
    DeviceServices services() { return {hid_, deviceTree_}; }

private:
    // Each half keeps its own fallback and target.
    HidServicesRelay hid_;
    DeviceTreeRelay deviceTree_;
};

}  // namespace nuv::sim
