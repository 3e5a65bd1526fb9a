// The text of each call of the device services, up to " = ": one function per
// method, shared by the recording and the replay so that both write a call alike.
#pragma once

#include <string>

#include "platform/device_services.h"
#include "sim/call_record.h"

namespace nuv::sim::call_texts {

inline CallText& HidLastError(CallText& t) { return t.Begin("hid", "GetLastError"); }
inline CallText& GetInterfaceSet(CallText& t) { return t.Begin("hid", "GetInterfaceSet"); }
inline CallText& EnumInterface(CallText& t, DeviceInfoSet set, uint32_t index) {
    // Set writes kInvalidInfoSet as the word invalid, so a call on a failed set still gives a
    // stable text.
    return t.Begin("hid", "EnumInterface").Set(set).Number(index);
}
inline CallText& GetInterfaceDetail(CallText& t, DeviceInfoSet set, uint32_t index, const char* buffer,
                                    uint32_t size) {
    t.Begin("hid", "GetInterfaceDetail").Set(set).Number(index);
    // A missing buffer adds the word null before the size, so a size query with no buffer and a
    // read into a buffer of the same size give different texts and never answer for each other.
    if (buffer == nullptr) t.Word("null");
    return t.Number(size);
}
inline CallText& DestroyInterfaceSet(CallText& t, DeviceInfoSet set) {
    return t.Begin("hid", "DestroyInterfaceSet").Set(set);
}
inline CallText& OpenDevice(CallText& t, const std::string& path) {
    // The path is one quoted token with escapes, so spaces or other bytes in it cannot split the
    // call text into extra arguments.
    return t.Begin("hid", "OpenDevice").Quoted(path.data(), path.size());
}
inline CallText& CloseDevice(CallText& t, DeviceHandle handle) {
    return t.Begin("hid", "CloseDevice").Number(handle);
}
inline CallText& GetPreparsedData(CallText& t, DeviceHandle handle) {
    return t.Begin("hid", "GetPreparsedData").Number(handle);
}
inline CallText& GetCaps(CallText& t, PreparsedData data) { return t.Begin("hid", "GetCaps").Number(data); }
inline CallText& FreePreparsedData(CallText& t, PreparsedData data) {
    return t.Begin("hid", "FreePreparsedData").Number(data);
}
inline CallText& GetAttributes(CallText& t, DeviceHandle handle) {
    return t.Begin("hid", "GetAttributes").Number(handle);
}
// The bytes sent.
inline CallText& SetFeature(CallText& t, DeviceHandle handle, const uint8_t* report, uint32_t length) {
    t.Begin("hid", "SetFeature").Number(handle).Number(length);
    // Every byte sent is part of the text, so a replay matches only when the report's content is
    // the same as recorded, not just its length.
    return report == nullptr ? t.Word("null") : t.Bytes(report, length);
}
// The report ID asked for; the answer is a result.
inline CallText& GetFeature(CallText& t, DeviceHandle handle, const uint8_t* report, uint32_t length) {
    t.Begin("hid", "GetFeature").Number(handle).Number(length);
    if (report == nullptr) return t.Word("null");
    // Only the first byte, the report ID, belongs to the call; the rest of the buffer is what the
    // call fills in. A length of 0 has no ID byte, so nothing is added after the length.
    return length == 0 ? t : t.Bytes(report, 1);
}

inline CallText& TreeLastError(CallText& t) { return t.Begin("tree", "GetLastError"); }
inline CallText& GetDeviceSet(CallText& t) { return t.Begin("tree", "GetDeviceSet"); }
inline CallText& EnumDevice(CallText& t, DeviceInfoSet set, uint32_t index) {
    return t.Begin("tree", "EnumDevice").Set(set).Number(index);
}
inline CallText& GetHardwareIds(CallText& t, DeviceInfoSet set, const DeviceInfoData& member, const uint8_t* buffer,
                                uint32_t size) {
    // The member is written as both devInst and reserved, so the same device node with another
    // reserved value is a different call.
    t.Begin("tree", "GetHardwareIds").Set(set).Number(member.devInst).Number(member.reserved);
    if (buffer == nullptr) t.Word("null");
    return t.Number(size);
}
inline CallText& RemoveDevice(CallText& t, DeviceInfoSet set, const DeviceInfoData& member) {
    // Identified the same way as in GetHardwareIds, so a removal matches only the member that was
    // recorded.
    return t.Begin("tree", "RemoveDevice").Set(set).Number(member.devInst).Number(member.reserved);
}
inline CallText& DestroyDeviceSet(CallText& t, DeviceInfoSet set) {
    return t.Begin("tree", "DestroyDeviceSet").Set(set);
}
inline CallText& CmConnectMachine(CallText& t) { return t.Begin("tree", "CmConnectMachine"); }
inline CallText& CmLocateRootNode(CallText& t, CmMachine machine) {
    return t.Begin("tree", "CmLocateRootNode").Number(machine);
}
inline CallText& CmReenumerateDevNode(CallText& t, DevInst node, uint32_t flags, CmMachine machine) {
    // Flags and machine are part of the text, so a replay answers only a re-enumeration of the
    // same node with the same flags on the same machine.
    return t.Begin("tree", "CmReenumerateDevNode").Number(node).Number(flags).Number(machine);
}
inline CallText& CmDisconnectMachine(CallText& t, CmMachine machine) {
    return t.Begin("tree", "CmDisconnectMachine").Number(machine);
}

}  // namespace nuv::sim::call_texts
