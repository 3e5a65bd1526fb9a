/*
 * Works on present device nodes through the host's device-tree services. RemoveMatchingDevices and
 * FindDeviceRevision both walk a PresentDeviceSet by index, reading each node's hardware-ID list
 * and looking for an entry matching the given ID. The first removes every match and reports
 * failures to the operator messages. The second stops at the first match and records the ID, the
 * list and the revision in the run report. RescanDeviceTree re-enumerates the tree from its root
 * node.
 */
#include "device/device_maintenance.h"

#include <optional>
#include <vector>

#include "device/device_session.h"
#include "device/hardware_id_list.h"

namespace nuv {

void RemoveMatchingDevices(DeviceSession& session, const std::string& hardwareId) {
    DeviceTreeServices& services = session.deviceTree;
    LineLog& messages = session.operatorMessages;
    const PresentDeviceSet set(services);
    if (!set.valid()) {
        messages.Append("Error! GetClassDevs(All Present Devices)");
        return;
    }
    DeviceInfoData member;
    std::vector<uint8_t> list;
    for (uint32_t index = 0; services.EnumDevice(set.handle(), index, member); ++index) {
        const HardwareIdRead read = ReadHardwareIdList(services, set.handle(), member, list);
        // A failed list read ends the whole walk, so later nodes are neither examined nor removed
        // and the enumeration check below is skipped.
        if (read == HardwareIdRead::Failed) {
            messages.Append("Error! GetDeviceRegistryProperty");
            return;
        }
        if (read == HardwareIdRead::NoIds) continue;
        const std::optional<std::string> entry = FindHardwareIdEntry(list, hardwareId);
        if (!entry) continue;
        messages.Append("Found! [" + *entry + "] ,and remove it form Device Manager.\n");
        if (!services.RemoveDevice(set.handle(), member)) messages.Append("Error! CallClassInstaller(REMOVE)");
    }
    // Enumeration ends by failing, and "no more items" is its normal end, so only another error is
    // reported.
    const uint32_t error = services.GetLastError();
    if (error != 0 && error != kErrorNoMoreItems) messages.Append("Error! EnumDeviceInfo");
}

void RescanDeviceTree(DeviceSession& session) {
    DeviceTreeServices& services = session.deviceTree;
    LineLog& messages = session.operatorMessages;
    CmMachine machine = 0;
    if (services.CmConnectMachine(machine) != kCrSuccess) {
        messages.Append("Error!! CM_Connect_Machine");
        return;
    }
    DevInst root = 0;
    // A failed root lookup is reported, but re-enumeration is still tried with root left at 0.
    if (services.CmLocateRootNode(root, machine) != kCrSuccess) messages.Append("Error!! CM_Locate_DevNode_Ex");
    if (services.CmReenumerateDevNode(root, kCmReenumerateRetryInstallation, machine) != kCrSuccess) {
        messages.Append("Error!! CM_Reenumerate_DevNode_Ex");
    }
    services.CmDisconnectMachine(machine);
    messages.Append("Rescan Device Manager!");
}

namespace {

// The strings of a hardware-ID list, up to the empty one that ends it.
std::vector<std::string> HardwareIdStrings(const std::vector<uint8_t>& list) {
    std::vector<std::string> ids;
    size_t at = 0;
    // Each string runs to its zero byte, and an empty string (a zero where a string would start)
    // ends the list. A list lacking its final zero still yields its last string.
    while (at < list.size() && list[at] != 0) {
        size_t end = at;
        while (end < list.size() && list[end] != 0) ++end;
        ids.emplace_back(list.begin() + static_cast<std::ptrdiff_t>(at), list.begin() + static_cast<std::ptrdiff_t>(end));
        at = end + 1;
    }
    return ids;
}

int32_t NoteRevision(DeviceSession& session, const std::string& hardwareId, const std::vector<uint8_t>& list,
                     int32_t revision) {
    DeviceFacts& device = session.report.device;
    device.hardwareId = hardwareId;
    device.hardwareIds = HardwareIdStrings(list);
    device.revision = revision;
    return revision;
}

}  // namespace

// The digits are read at a position that follows from the matching entry's
// length, which is where "&REV_" puts them when the first entry carries it.
int32_t FindDeviceRevision(DeviceSession& session, const std::string& hardwareId) {
    // An empty ID gives 0 without walking the tree, as do a set that cannot be opened, a failed
    // list read and a tree with no matching node.
    if (hardwareId.empty()) return 0;
    DeviceTreeServices& services = session.deviceTree;
    const PresentDeviceSet set(services);
    if (!set.valid()) return 0;
    DeviceInfoData member;
    std::vector<uint8_t> list;
    for (uint32_t index = 0; services.EnumDevice(set.handle(), index, member); ++index) {
        const HardwareIdRead read = ReadHardwareIdList(services, set.handle(), member, list);
        if (read == HardwareIdRead::Failed) return 0;
        if (read == HardwareIdRead::NoIds) continue;
        const std::optional<std::string> entry = FindHardwareIdEntry(list, hardwareId);
        // The five added bytes skip "&REV_" after the returned entry. For example, an entry of 21
        // characters has its digits read from byte 26 of the list.
        if (entry) return NoteRevision(session, hardwareId, list, HexNumberAt(list, entry->size() + 5));
    }
    return 0;
}

}  // namespace nuv
