/*
 * Two recording wrappers pass each HID or device-tree service call unchanged to an inner
 * implementation, and add one text entry per call to a shared writer. Every call runs the same
 * steps. Start writes out a full block and takes a tick, then a call_texts function puts the call
 * and its arguments into the reused CallText, and then the inner call runs. Next, Results reads
 * the inner last error at once when the call failed and opens the results, the outputs are
 * appended, and Add appends that error and hands the entry over with the start tick. Calls with no
 * result, and the CM calls that return their own code, skip the error step.
 */
#include "sim/recording_services.h"

#include <cstring>

#include "sim/call_texts.h"

namespace nuv::sim {

namespace {

namespace calls = call_texts;

// The path a detail read wrote: up to its terminating zero, inside the buffer.
size_t PathLength(const char* buffer, uint32_t size) {
    // When the buffer holds no zero, the whole buffer is taken as the path.
    const void* zero = std::memchr(buffer, 0, size);
    return zero == nullptr ? size : static_cast<size_t>(static_cast<const char*>(zero) - buffer);
}

// A hardware-ID list: zero-terminated strings ended by an empty one, inside the buffer.
size_t ListLength(const uint8_t* buffer, uint32_t size) {
    // Steps from string to string. A zero at the start of one is the empty string that ends the
    // list, and the length includes it. For "AB\0C\0\0" the walk visits 0, 3 and 5 and returns 6;
    // a buffer with no such end gives its whole size.
    size_t at = 0;
    while (at < size) {
        if (buffer[at] == 0) return at + 1;
        const void* zero = std::memchr(buffer + at, 0, size - at);
        if (zero == nullptr) return size;
        at = static_cast<size_t>(static_cast<const uint8_t*>(zero) - buffer) + 1;
    }
    return size;
}

}  // namespace

// Every call writes out a full block before it goes to the services, so no
// file write comes between a failed call and the reading of its number.
CallText& RecordingHidServices::Start() {
    writer_.WriteOutIfFull();
    // The tick taken here is handed to writer_.Add with the entry once the call has returned.
    made_ = writer_.Tick();
    return text_;
}

CallText& RecordingHidServices::Results(bool failed) {
    // The error is read only for a failed call; a successful call records 0 and its error is never
    // asked for.
    error_ = failed ? inner_.GetLastError() : 0;   // before anything else can touch it
    return text_.Results();
}

void RecordingHidServices::Add(bool failed) {
    // The error follows whatever results the caller appended, and the entry goes out with the tick
    // from its Start.
    if (failed) text_.Error(error_);
    writer_.Add(text_.text(), made_);
}

// A caller's own GetLastError becomes an entry of its own, added without a start tick, and the
// inner value is returned unchanged.
uint32_t RecordingHidServices::GetLastError() {
    const uint32_t error = inner_.GetLastError();
    writer_.Add(calls::HidLastError(text_).Results().Number(error).text());
    return error;
}

DeviceInfoSet RecordingHidServices::GetInterfaceSet() {
    calls::GetInterfaceSet(Start());
    const DeviceInfoSet set = inner_.GetInterfaceSet();
    // An invalid set is this call's sign of failure.
    Results(set == kInvalidInfoSet).Set(set);
    Add(set == kInvalidInfoSet);
    return set;
}

bool RecordingHidServices::EnumInterface(DeviceInfoSet set, uint32_t memberIndex) {
    calls::EnumInterface(Start(), set, memberIndex);
    const bool ok = inner_.EnumInterface(set, memberIndex);
    Results(!ok).Number(ok);
    Add(!ok);
    return ok;
}

bool RecordingHidServices::GetInterfaceDetail(DeviceInfoSet set, uint32_t memberIndex, char* pathBuffer,
                                              uint32_t bufferSize, uint32_t& requiredSize) {
    calls::GetInterfaceDetail(Start(), set, memberIndex, pathBuffer, bufferSize);
    const bool ok = inner_.GetInterfaceDetail(set, memberIndex, pathBuffer, bufferSize, requiredSize);
    Results(!ok).Number(ok).Number(requiredSize);
    // The path is recorded only on success, and only as far as its zero or the end of the buffer.
    if (ok && pathBuffer != nullptr) text_.Quoted(pathBuffer, PathLength(pathBuffer, bufferSize));
    Add(!ok);
    return ok;
}

void RecordingHidServices::DestroyInterfaceSet(DeviceInfoSet set) {
    calls::DestroyInterfaceSet(Start(), set);
    inner_.DestroyInterfaceSet(set);
    // A call with no result records an empty results part and no error.
    writer_.Add(text_.Results().text(), made_);
}

DeviceHandle RecordingHidServices::OpenDevice(const std::string& path) {
    calls::OpenDevice(Start(), path);
    const DeviceHandle handle = inner_.OpenDevice(path);
    // A zero handle is this call's sign of failure.
    Results(handle == 0).Number(handle);
    Add(handle == 0);
    return handle;
}

void RecordingHidServices::CloseDevice(DeviceHandle handle) {
    calls::CloseDevice(Start(), handle);
    inner_.CloseDevice(handle);
    writer_.Add(text_.Results().text(), made_);
}

bool RecordingHidServices::GetPreparsedData(DeviceHandle handle, PreparsedData& data) {
    calls::GetPreparsedData(Start(), handle);
    const bool ok = inner_.GetPreparsedData(handle, data);
    Results(!ok).Number(ok).Number(data);
    Add(!ok);
    return ok;
}

bool RecordingHidServices::GetCaps(PreparsedData data, HidCaps& caps) {
    calls::GetCaps(Start(), data);
    const bool ok = inner_.GetCaps(data, caps);
    Results(!ok).Number(ok).Hex(caps.usagePage).Hex(caps.usage);
    Add(!ok);
    return ok;
}

void RecordingHidServices::FreePreparsedData(PreparsedData data) {
    calls::FreePreparsedData(Start(), data);
    inner_.FreePreparsedData(data);
    writer_.Add(text_.Results().text(), made_);
}

bool RecordingHidServices::GetAttributes(DeviceHandle handle, HidAttributes& attributes) {
    calls::GetAttributes(Start(), handle);
    const bool ok = inner_.GetAttributes(handle, attributes);
    Results(!ok).Number(ok).Hex(attributes.vendorId).Hex(attributes.productId).Hex(attributes.versionNumber);
    Add(!ok);
    return ok;
}

bool RecordingHidServices::SetFeature(DeviceHandle handle, const uint8_t* report, uint32_t length) {
    calls::SetFeature(Start(), handle, report, length);
    const bool ok = inner_.SetFeature(handle, report, length);
    Results(!ok).Number(ok);
    Add(!ok);
    return ok;
}

bool RecordingHidServices::GetFeature(DeviceHandle handle, uint8_t* report, uint32_t length) {
    calls::GetFeature(Start(), handle, report, length);
    const bool ok = inner_.GetFeature(handle, report, length);
    Results(!ok).Number(ok);
    // The report bytes are recorded even when the call fails, as the buffer then holds them.
    if (report != nullptr) text_.Bytes(report, length);
    Add(!ok);
    return ok;
}

// Works as the HID recorder's Start, Results and Add do, but for the device-tree services.
CallText& RecordingDeviceTree::Start() {
    writer_.WriteOutIfFull();
    made_ = writer_.Tick();
    return text_;
}

CallText& RecordingDeviceTree::Results(bool failed) {
    error_ = failed ? inner_.GetLastError() : 0;
    return text_.Results();
}

void RecordingDeviceTree::Add(bool failed) {
    if (failed) text_.Error(error_);
    writer_.Add(text_.text(), made_);
}

uint32_t RecordingDeviceTree::GetLastError() {
    const uint32_t error = inner_.GetLastError();
    writer_.Add(calls::TreeLastError(text_).Results().Number(error).text());
    return error;
}

DeviceInfoSet RecordingDeviceTree::GetDeviceSet() {
    calls::GetDeviceSet(Start());
    const DeviceInfoSet set = inner_.GetDeviceSet();
    Results(set == kInvalidInfoSet).Set(set);
    Add(set == kInvalidInfoSet);
    return set;
}

bool RecordingDeviceTree::EnumDevice(DeviceInfoSet set, uint32_t memberIndex, DeviceInfoData& member) {
    calls::EnumDevice(Start(), set, memberIndex);
    const bool ok = inner_.EnumDevice(set, memberIndex, member);
    Results(!ok).Number(ok).Number(member.devInst).Number(member.reserved);
    Add(!ok);
    return ok;
}

bool RecordingDeviceTree::GetHardwareIds(DeviceInfoSet set, const DeviceInfoData& member, uint8_t* buffer,
                                         uint32_t bufferSize, uint32_t& requiredSize) {
    calls::GetHardwareIds(Start(), set, member, buffer, bufferSize);
    const bool ok = inner_.GetHardwareIds(set, member, buffer, bufferSize, requiredSize);
    Results(!ok).Number(ok).Number(requiredSize);
    // The list is quoted up to and including its closing empty string, as ListLength measures it.
    if (ok && buffer != nullptr)
        text_.Quoted(reinterpret_cast<const char*>(buffer), ListLength(buffer, bufferSize));
    Add(!ok);
    return ok;
}

bool RecordingDeviceTree::RemoveDevice(DeviceInfoSet set, const DeviceInfoData& member) {
    calls::RemoveDevice(Start(), set, member);
    const bool ok = inner_.RemoveDevice(set, member);
    Results(!ok).Number(ok);
    Add(!ok);
    return ok;
}

void RecordingDeviceTree::DestroyDeviceSet(DeviceInfoSet set) {
    calls::DestroyDeviceSet(Start(), set);
    inner_.DestroyDeviceSet(set);
    writer_.Add(text_.Results().text(), made_);
}

// The rescan's results are the numbers themselves: no last error to read.
uint32_t RecordingDeviceTree::CmConnectMachine(CmMachine& machine) {
    calls::CmConnectMachine(Start());
    const uint32_t result = inner_.CmConnectMachine(machine);
    // The machine handle the call filled in is recorded after the result code.
    writer_.Add(text_.Results().Number(result).Number(machine).text(), made_);
    return result;
}

uint32_t RecordingDeviceTree::CmLocateRootNode(DevInst& root, CmMachine machine) {
    calls::CmLocateRootNode(Start(), machine);
    const uint32_t result = inner_.CmLocateRootNode(root, machine);
    writer_.Add(text_.Results().Number(result).Number(root).text(), made_);
    return result;
}

uint32_t RecordingDeviceTree::CmReenumerateDevNode(DevInst node, uint32_t flags, CmMachine machine) {
    calls::CmReenumerateDevNode(Start(), node, flags, machine);
    const uint32_t result = inner_.CmReenumerateDevNode(node, flags, machine);
    writer_.Add(text_.Results().Number(result).text(), made_);
    return result;
}

uint32_t RecordingDeviceTree::CmDisconnectMachine(CmMachine machine) {
    calls::CmDisconnectMachine(Start(), machine);
    const uint32_t result = inner_.CmDisconnectMachine(machine);
    writer_.Add(text_.Results().Number(result).text(), made_);
    return result;
}

}  // namespace nuv::sim
