/*
 * Emulates SetupAPI device information sets and the Configuration Manager over the simulated bus.
 * GetDeviceSet snapshots the bus's present nodes under a fresh id, EnumDevice and GetHardwareIds
 * read that snapshot, RemoveDevice asks the bus to drop a node, and a rescan restores removed
 * nodes. Failures are left in lastError_ for GetLastError, and bus_.serviceFaults() injects
 * failures at chosen points. A snapshot lives until DestroyDeviceSet and does not see later
 * changes on the bus.
 */
#include "sim/sim_device_tree.h"

#include <cstring>

#include "platform/kept_sets.h"
#include "sim/service_errors.h"
#include "sim/simulated_hub.h"

namespace nuv::sim {

// Returns false so callers can write return Fail(error) in one step.
bool SimDeviceTree::Fail(uint32_t error) {
    lastError_ = error;
    return false;
}

DeviceInfoSet SimDeviceTree::GetDeviceSet() {
    ++setBuilds_;
    if (bus_.serviceFaults().allDevicesSetFails) {
        lastError_ = kErrorAccessDenied;
        return kInvalidInfoSet;
    }
    const DeviceInfoSet set = bus_.NextId();
    sets_[set] = bus_.PresentNodes();
    return set;
}

bool SimDeviceTree::EnumDevice(DeviceInfoSet set, uint32_t memberIndex, DeviceInfoData& member) {
    const auto it = sets_.find(set);
    if (it == sets_.end()) return Fail(kErrorInvalidHandle);
    const ServiceFaults& faults = bus_.serviceFaults();
    // A negative index disables this fault; it is tested before the end-of-list check, so it can
    // fire past the last member as well.
    if (faults.enumFailsAtMember >= 0 && memberIndex == static_cast<uint32_t>(faults.enumFailsAtMember)) {
        return Fail(faults.enumError);
    }
    if (memberIndex >= it->second.size()) return Fail(kErrorNoMoreItems);
    member.devInst = it->second[memberIndex].devInst;
    // reserved carries the index into the snapshot, which FindMember reads back.
    member.reserved = memberIndex;
    return true;
}

const NodeMember* SimDeviceTree::FindMember(DeviceInfoSet set, const DeviceInfoData& member) const {
    const auto it = sets_.find(set);
    // Null for a destroyed set or a member index beyond this set's snapshot.
    if (it == sets_.end() || member.reserved >= it->second.size()) return nullptr;
    return &it->second[member.reserved];
}

bool SimDeviceTree::GetHardwareIds(DeviceInfoSet set, const DeviceInfoData& member, uint8_t* buffer,
                                   uint32_t bufferSize, uint32_t& requiredSize) {
    const NodeMember* node = FindMember(set, member);
    if (node == nullptr) return Fail(kErrorInvalidParameter);
    const ServiceFaults& faults = bus_.serviceFaults();
    if (faults.propertyFailsAtMember >= 0 && member.reserved == static_cast<uintptr_t>(faults.propertyFailsAtMember)) {
        return Fail(faults.propertyError);
    }
    // A node without IDs fails before any buffer sizing, so requiredSize is left untouched.
    if (node->ids.empty()) return Fail(kErrorInvalidData);
    const std::vector<uint8_t> bytes = MultiString(node->ids);
    const uint32_t error = CopyWhole(bytes.data(), bytes.size(), buffer, bufferSize, requiredSize);
    // A zero error from CopyWhole means success; otherwise the error is recorded and false
    // returned.
    return error == 0 || Fail(error);
}

bool SimDeviceTree::RemoveDevice(DeviceInfoSet set, const DeviceInfoData& member) {
    const NodeMember* node = FindMember(set, member);
    if (node == nullptr) return Fail(kErrorInvalidParameter);
    if (bus_.serviceFaults().removeFails) return Fail(kErrorAccessDenied);
    if (!bus_.RemoveNode(*node)) return Fail(kErrorNoSuchDevinst);
    return true;
}

void SimDeviceTree::DestroyDeviceSet(DeviceInfoSet set) { sets_.erase(set); }

uint32_t SimDeviceTree::CmConnectMachine(CmMachine& machine) {
    // The machine handle is written even when the injected result reports failure.
    machine = 1;
    return bus_.serviceFaults().cmConnectResult;
}

uint32_t SimDeviceTree::CmLocateRootNode(DevInst& root, CmMachine) {
    root = 1;
    return bus_.serviceFaults().cmLocateResult;
}

uint32_t SimDeviceTree::CmReenumerateDevNode(DevInst, uint32_t, CmMachine) {
    const uint32_t result = bus_.serviceFaults().cmReenumerateResult;
    // A failed rescan neither counts nor restores any node.
    if (result != kCrSuccess) return result;
    ++rescans_;
    bus_.RestoreNodes();
    return kCrSuccess;
}

uint32_t SimDeviceTree::CmDisconnectMachine(CmMachine) { return kCrSuccess; }

}  // namespace nuv::sim
