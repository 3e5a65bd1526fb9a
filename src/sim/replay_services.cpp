/*
 * Answers the device services from a recorded call list, one call at a time and in order. Each
 * Replay* service formats its call's text and passes it to CallReplay::Answer, which checks it
 * against the next recorded call, spends the recorded time on the clock and returns the recorded
 * answer; the service then copies that answer's result, values and data into the caller's outputs.
 * After the first difference, Answer returns nullptr, and each service returns a failure: an
 * invalid set or handle, false, or kCrFailure. GetLastError goes through LastError, which keeps
 * the last failed call's error number for each half.
 */
#include "sim/replay_services.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "sim/call_texts.h"
#include "sim/service_errors.h"

namespace nuv::sim {

namespace calls = call_texts;

// start_ is this run's tick at construction, so construct the replay just before the run's first
// call, or early calls will look late.
CallReplay::CallReplay(const CallRecord& record, std::string file, Clock& clock)
    : record_(record),
      file_(std::move(file)),
      clock_(clock),
      start_(clock.TickCount()),
      toleranceMs_(record.clock == RecordClock::Virtual ? kVirtualRecordToleranceMs : kRealRecordToleranceMs) {}

// Only the first difference is kept: once difference_ is set, later calls skip the comparison and
// fall through to the throw check.
const RecordedAnswer* CallReplay::Answer(const std::string& call, bool mayThrow) {
    if (difference_.empty()) {
        // Running past the end of the record counts as a difference too, reported with the call
        // that came when no recorded call was left.
        if (next_ >= record_.calls.size() || record_.calls[next_].call != call) {
            difference_ = DifferenceLine(next_, "\"" + call + "\"");
        } else if (const RecordedCall& recorded = record_.calls[next_]; TakeTime(recorded)) {
            ++next_;
            // The failed call's error goes to slot 1 when its text starts with 't' and to slot 0
            // otherwise, so LastError can answer from it even if the recorded GetLastError line
            // comes later.
            if (recorded.answer.failed) lastError_[call[0] == 't'] = recorded.answer.error;
            return &recorded.answer;
        }
    }
    // Throws at most once per replay, so a handler that makes more calls while unwinding gets
    // nullptr and failures rather than a second exception.
    if (mayThrow && !thrown_) {
        thrown_ = true;
        ReplayDiffers differs;
        differs.line = difference_;
        throw differs;
    }
    return nullptr;
}

// Returns false after setting difference_ when the call is too early; otherwise it sleeps and the
// caller advances next_.
bool CallReplay::TakeTime(const RecordedCall& recorded) {
    // Ticks count from the record's start; a wrapped counter still gives the right distance.
    const uint32_t made = start_ + (recorded.tick - recorded.tookMs - record_.startTick);
    const uint32_t now = clock_.TickCount();
    // The unsigned difference is read as signed 32 bits, so a call made before made comes out
    // negative even across a counter wrap.
    const int64_t late = static_cast<int32_t>(now - made);
    // Example with a tolerance of 250 and made at 1200 ms: a call at 900 ms has late = -300 and
    // differs ("expected ... at 1200 ms, got it at 900 ms"). A call at 1000 ms has late = -200 and
    // passes.
    if (late < -int64_t{toleranceMs_}) {
        difference_ = DifferenceLine(next_, "it at " + std::to_string(now - start_) + " ms",
                                     " at " + std::to_string(made - start_) + " ms");
        return false;
    }
    maxLatenessMs_ = std::max(maxLatenessMs_, static_cast<uint32_t>(std::max<int64_t>(late, 0)));
    // Early (within the tolerance): back to the recorded return; else as long as it took.
    const int64_t wait = std::max<int64_t>(-late, 0) + recorded.tookMs;
    if (wait > 0) clock_.Sleep(static_cast<uint32_t>(wait));
    return true;
}

uint32_t CallReplay::LastError(const std::string& call) {
    if (!difference_.empty()) {
        // If the difference was already thrown, Answer returns nullptr here and GetLastError
        // reports the device as gone.
        Answer(call, true);   // throws when the difference is not out yet
        return kErrorDeviceNotConnected;
    }
    if (next_ < record_.calls.size() && record_.calls[next_].call == call) {
        // A recorded GetLastError line keeps its number in result. Answer cannot return nullptr
        // here: the text matches and difference_ is empty, so a time difference throws instead.
        lastError_[call[0] == 't'] = static_cast<uint32_t>(Answer(call, true)->result);
    }
    return lastError_[call[0] == 't'];
}

// index is counted from 0 but printed from 1. The record line is given only when a recorded call
// exists at that index.
std::string CallReplay::DifferenceLine(size_t index, const std::string& actual, const std::string& expectedWhen) const {
    const bool recorded = index < record_.calls.size();
    const std::string where = recorded ? " (line " + std::to_string(record_.calls[index].line) + ")" : "";
    const std::string expected =
        recorded ? "\"" + record_.calls[index].call + "\"" + expectedWhen : "the end of the record";
    return "simulation: REPLAY=" + file_ + " differs at call " + std::to_string(index + 1) + where +
           ": expected " + expected + ", got " + actual;
}

std::string CallReplay::Difference() const {
    if (!difference_.empty()) return difference_;
    // A run that stops with recorded calls left is a difference, though no call differed.
    if (next_ < record_.calls.size()) return DifferenceLine(next_, "the end of the run");
    return "";
}

// Once the run has differed the device is gone: every call fails as on a device that left the bus.

uint32_t ReplayHidServices::GetLastError() { return replay_.LastError(calls::HidLastError(text_).text()); }

// Each service writes its call text into text_ before asking, so Answer compares exactly the text
// the recording wrote.
DeviceInfoSet ReplayHidServices::GetInterfaceSet() {
    calls::GetInterfaceSet(text_);
    const RecordedAnswer* a = Answer();
    return a ? static_cast<DeviceInfoSet>(a->result) : kInvalidInfoSet;
}

bool ReplayHidServices::EnumInterface(DeviceInfoSet set, uint32_t memberIndex) {
    calls::EnumInterface(text_, set, memberIndex);
    const RecordedAnswer* a = Answer();
    return a && a->result != 0;
}

bool ReplayHidServices::GetInterfaceDetail(DeviceInfoSet set, uint32_t memberIndex, char* pathBuffer,
                                           uint32_t bufferSize, uint32_t& requiredSize) {
    calls::GetInterfaceDetail(text_, set, memberIndex, pathBuffer, bufferSize);
    const RecordedAnswer* a = Answer();
    if (!a) return false;
    // requiredSize is set whenever there is an answer, failed or not, so a sizing call that fails
    // still reports the needed size.
    requiredSize = static_cast<uint32_t>(a->values[0]);
    // The path is copied only on success with data and a non-empty buffer, and is cut to leave
    // room for the terminator. Example: 40 bytes into a 32-byte buffer copies 31 and writes '\0'
    // at index 31.
    if (a->result != 0 && pathBuffer != nullptr && bufferSize != 0 && a->hasData) {
        const size_t length = std::min<size_t>(a->data.size(), bufferSize - 1);
        std::memcpy(pathBuffer, a->data.data(), length);
        pathBuffer[length] = '\0';
    }
    return a->result != 0;
}

void ReplayHidServices::DestroyInterfaceSet(DeviceInfoSet set) {
    calls::DestroyInterfaceSet(text_, set);
    // Release calls never throw, because destructors make them; a difference found here is thrown
    // at the next call that may throw.
    Answer(false);
}

DeviceHandle ReplayHidServices::OpenDevice(const std::string& path) {
    calls::OpenDevice(text_, path);
    const RecordedAnswer* a = Answer();
    return a ? static_cast<DeviceHandle>(a->result) : 0;
}

void ReplayHidServices::CloseDevice(DeviceHandle handle) {
    calls::CloseDevice(text_, handle);
    Answer(false);
}

bool ReplayHidServices::GetPreparsedData(DeviceHandle handle, PreparsedData& data) {
    calls::GetPreparsedData(text_, handle);
    const RecordedAnswer* a = Answer();
    if (!a) return false;
    data = static_cast<PreparsedData>(a->values[0]);
    return a->result != 0;
}

bool ReplayHidServices::GetCaps(PreparsedData data, HidCaps& caps) {
    calls::GetCaps(text_, data);
    const RecordedAnswer* a = Answer();
    if (!a) return false;
    caps.usagePage = static_cast<uint16_t>(a->values[0]);
    caps.usage = static_cast<uint16_t>(a->values[1]);
    return a->result != 0;
}

void ReplayHidServices::FreePreparsedData(PreparsedData data) {
    calls::FreePreparsedData(text_, data);
    Answer(false);
}

bool ReplayHidServices::GetAttributes(DeviceHandle handle, HidAttributes& attributes) {
    calls::GetAttributes(text_, handle);
    const RecordedAnswer* a = Answer();
    if (!a) return false;
    attributes.vendorId = static_cast<uint16_t>(a->values[0]);
    attributes.productId = static_cast<uint16_t>(a->values[1]);
    attributes.versionNumber = static_cast<uint16_t>(a->values[2]);
    return a->result != 0;
}

bool ReplayHidServices::SetFeature(DeviceHandle handle, const uint8_t* report, uint32_t length) {
    calls::SetFeature(text_, handle, report, length);
    const RecordedAnswer* a = Answer();
    return a && a->result != 0;
}

bool ReplayHidServices::GetFeature(DeviceHandle handle, uint8_t* report, uint32_t length) {
    calls::GetFeature(text_, handle, report, length);
    const RecordedAnswer* a = Answer();
    if (!a) return false;
    // At most length bytes are copied, with no hasData check; bytes past the recorded data keep
    // what the caller had.
    if (report != nullptr) std::memcpy(report, a->data.data(), std::min<size_t>(a->data.size(), length));
    return a->result != 0;
}

uint32_t ReplayDeviceTree::GetLastError() { return replay_.LastError(calls::TreeLastError(text_).text()); }

DeviceInfoSet ReplayDeviceTree::GetDeviceSet() {
    calls::GetDeviceSet(text_);
    const RecordedAnswer* a = Answer();
    return a ? static_cast<DeviceInfoSet>(a->result) : kInvalidInfoSet;
}

bool ReplayDeviceTree::EnumDevice(DeviceInfoSet set, uint32_t memberIndex, DeviceInfoData& member) {
    calls::EnumDevice(text_, set, memberIndex);
    const RecordedAnswer* a = Answer();
    if (!a) return false;
    // Both fields of member come from the recorded values, so later calls that pass member format
    // the recorded numbers.
    member.devInst = static_cast<uint32_t>(a->values[0]);
    member.reserved = static_cast<uintptr_t>(a->values[1]);
    return a->result != 0;
}

bool ReplayDeviceTree::GetHardwareIds(DeviceInfoSet set, const DeviceInfoData& member, uint8_t* buffer,
                                      uint32_t bufferSize, uint32_t& requiredSize) {
    calls::GetHardwareIds(text_, set, member, buffer, bufferSize);
    const RecordedAnswer* a = Answer();
    if (!a) return false;
    requiredSize = static_cast<uint32_t>(a->values[0]);
    // Unlike the interface path, no terminator is added: the recorded bytes are copied as they
    // are, up to bufferSize.
    if (a->result != 0 && buffer != nullptr && a->hasData)
        std::memcpy(buffer, a->data.data(), std::min<size_t>(a->data.size(), bufferSize));
    return a->result != 0;
}

bool ReplayDeviceTree::RemoveDevice(DeviceInfoSet set, const DeviceInfoData& member) {
    calls::RemoveDevice(text_, set, member);
    const RecordedAnswer* a = Answer();
    return a && a->result != 0;
}

void ReplayDeviceTree::DestroyDeviceSet(DeviceInfoSet set) {
    calls::DestroyDeviceSet(text_, set);
    Answer(false);
}

// A CR result other than 0 is a failure.
constexpr uint32_t kCrFailure = 1;

// The machine output is left untouched when there is no answer; only kCrFailure reports the
// failure.
uint32_t ReplayDeviceTree::CmConnectMachine(CmMachine& machine) {
    calls::CmConnectMachine(text_);
    const RecordedAnswer* a = Answer();
    if (!a) return kCrFailure;
    machine = static_cast<CmMachine>(a->values[0]);
    return static_cast<uint32_t>(a->result);
}

uint32_t ReplayDeviceTree::CmLocateRootNode(DevInst& root, CmMachine machine) {
    calls::CmLocateRootNode(text_, machine);
    const RecordedAnswer* a = Answer();
    if (!a) return kCrFailure;
    root = static_cast<DevInst>(a->values[0]);
    return static_cast<uint32_t>(a->result);
}

uint32_t ReplayDeviceTree::CmReenumerateDevNode(DevInst node, uint32_t flags, CmMachine machine) {
    calls::CmReenumerateDevNode(text_, node, flags, machine);
    const RecordedAnswer* a = Answer();
    return a ? static_cast<uint32_t>(a->result) : kCrFailure;
}

uint32_t ReplayDeviceTree::CmDisconnectMachine(CmMachine machine) {
    calls::CmDisconnectMachine(text_, machine);
    const RecordedAnswer* a = Answer();
    return a ? static_cast<uint32_t>(a->result) : kCrFailure;
}

}  // namespace nuv::sim
