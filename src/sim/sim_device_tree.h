// The device-tree services of the simulated machine, emulating SetupAPI and
// the Configuration Manager: sets of the present nodes, their hardware IDs,
// removal of a node and a rescan that brings removed nodes back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/device_tree_services.h"
#include "sim/bus_members.h"

namespace nuv::sim {

class SimulatedSensorHub;

class SimDeviceTree : public DeviceTreeServices {
public:
    explicit SimDeviceTree(SimulatedSensorHub& bus) : bus_(bus) {}

    uint32_t GetLastError() override { return lastError_; }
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

    std::size_t LiveSets() const { return sets_.size(); }
    uint32_t SetBuilds() const { return setBuilds_; }
    uint32_t Rescans() const { return rescans_; }

private:
    bool Fail(uint32_t error);
    const NodeMember* FindMember(DeviceInfoSet set, const DeviceInfoData& member) const;

    SimulatedSensorHub& bus_;
    std::map<DeviceInfoSet, std::vector<NodeMember>> sets_;
    uint32_t setBuilds_ = 0;
    uint32_t rescans_ = 0;
    uint32_t lastError_ = 0;
};

}  // namespace nuv::sim
