// The device-tree services on Windows: thin wrappers over SetupAPI and the
// Configuration Manager, keeping their results and last-error numbers.
#pragma once

#include "platform/device_tree_services.h"

namespace nuv {

class Win32DeviceTreeServices : public DeviceTreeServices {
public:
    uint32_t GetLastError() override;

    DeviceInfoSet GetDeviceSet() override;
    bool EnumDevice(DeviceInfoSet set, uint32_t memberIndex, DeviceInfoData& member) override;
    bool GetHardwareIds(DeviceInfoSet set, const DeviceInfoData& member, uint8_t* buffer, uint32_t bufferSize,
                        uint32_t& requiredSize) override;
    bool RemoveDevice(DeviceInfoSet set, const DeviceInfoData& member) override;
    void DestroyDeviceSet(DeviceInfoSet set) override;

    uint32_t CmConnectMachine(CmMachine& machine) override;
    uint32_t CmLocateRootNode(DevInst& root, CmMachine machine) override;
    uint32_t CmReenumerateDevNode(DevInst node, uint32_t flags, CmMachine machine) override;
    uint32_t CmDisconnectMachine(CmMachine machine) override;
};

}  // namespace nuv
