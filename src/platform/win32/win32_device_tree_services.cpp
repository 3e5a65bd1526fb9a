/*
 * Wraps SetupAPI and the Configuration Manager behind DeviceTreeServices, converting handles and
 * records by cast or field copy. A caller opens a set of every present device, walks it by index
 * with EnumDevice, reads or removes members, then destroys the set. The Cm calls connect to the
 * local machine, find the tree's root, re-enumerate a node and disconnect, each returning the raw
 * CONFIGRET.
 */
#include "platform/win32/win32_device_tree_services.h"

#include <windows.h>
#include <cfgmgr32.h>
#include <setupapi.h>

namespace nuv {

namespace {

// Every present device of every class, since no class GUID is given.
constexpr DWORD kAllDevicesFlags = DIGCF_PRESENT | DIGCF_ALLCLASSES;
static_assert(kAllDevicesFlags == 6);

HDEVINFO ToSet(DeviceInfoSet set) { return reinterpret_cast<HDEVINFO>(set); }
DeviceInfoSet FromSet(HDEVINFO set) { return reinterpret_cast<DeviceInfoSet>(set); }
HMACHINE ToMachine(CmMachine machine) { return reinterpret_cast<HMACHINE>(machine); }

// The member as SetupAPI knows it: its device instance and the set's own reference.
SP_DEVINFO_DATA ToDevInfoData(const DeviceInfoData& member) {
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof(SP_DEVINFO_DATA);
    data.DevInst = member.devInst;
    data.Reserved = member.reserved;
    return data;
}

}  // namespace

uint32_t Win32DeviceTreeServices::GetLastError() { return ::GetLastError(); }

// On failure SetupAPI returns INVALID_HANDLE_VALUE, which reaches the caller cast to
// DeviceInfoSet.
DeviceInfoSet Win32DeviceTreeServices::GetDeviceSet() {
    return FromSet(::SetupDiGetClassDevsA(nullptr, nullptr, nullptr, kAllDevicesFlags));
}

bool Win32DeviceTreeServices::EnumDevice(DeviceInfoSet set, uint32_t memberIndex, DeviceInfoData& member) {
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof(SP_DEVINFO_DATA);
    // False once memberIndex passes the last member, which ends a walk counting up from 0.
    if (!::SetupDiEnumDeviceInfo(ToSet(set), memberIndex, &data)) return false;
    member.devInst = data.DevInst;
    // Reserved keeps the set's own reference, so ToDevInfoData can point later calls at this same
    // member.
    member.reserved = data.Reserved;
    return true;
}

bool Win32DeviceTreeServices::GetHardwareIds(DeviceInfoSet set, const DeviceInfoData& member, uint8_t* buffer,
                                             uint32_t bufferSize, uint32_t& requiredSize) {
    SP_DEVINFO_DATA data = ToDevInfoData(member);
    DWORD dataType = 0;
    DWORD required = 0;
    // A null buffer goes out with size 0, making the call a size query: it fails and required
    // holds the bytes the multi-string list needs.
    const BOOL ok = ::SetupDiGetDeviceRegistryPropertyA(ToSet(set), &data, SPDRP_HARDWAREID, &dataType,
                                                        buffer, buffer ? bufferSize : 0, &required);
    requiredSize = required;
    return ok != FALSE;
}

bool Win32DeviceTreeServices::RemoveDevice(DeviceInfoSet set, const DeviceInfoData& member) {
    SP_DEVINFO_DATA data = ToDevInfoData(member);
    return ::SetupDiRemoveDevice(ToSet(set), &data) != FALSE;
}

void Win32DeviceTreeServices::DestroyDeviceSet(DeviceInfoSet set) { ::SetupDiDestroyDeviceInfoList(ToSet(set)); }

uint32_t Win32DeviceTreeServices::CmConnectMachine(CmMachine& machine) {
    HMACHINE handle = nullptr;
    // A null machine name connects to the local computer.
    const CONFIGRET result = ::CM_Connect_MachineA(nullptr, &handle);
    machine = reinterpret_cast<CmMachine>(handle);
    return result;
}

uint32_t Win32DeviceTreeServices::CmLocateRootNode(DevInst& root, CmMachine machine) {
    DEVINST node = 0;
    // A null device ID locates the root of the device tree.
    const CONFIGRET result = ::CM_Locate_DevNode_ExA(&node, nullptr, CM_LOCATE_DEVNODE_NORMAL,
                                                     ToMachine(machine));
    root = node;
    return result;
}

uint32_t Win32DeviceTreeServices::CmReenumerateDevNode(DevInst node, uint32_t flags, CmMachine machine) {
    return ::CM_Reenumerate_DevNode_Ex(node, flags, ToMachine(machine));
}

uint32_t Win32DeviceTreeServices::CmDisconnectMachine(CmMachine machine) {
    return ::CM_Disconnect_Machine(ToMachine(machine));
}

}  // namespace nuv
