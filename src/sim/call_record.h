// The device-services record: every call the program makes into the HID and
// device-tree services, one text line each, with the tick at which it
// returned, what it was asked and what it gave back. Written by the
// recording services (--record=FILE) on any host, answered from by the
// replay (REPLAY= of a description). docs/simulated-device.md describes the
// format; its reports are written as the traffic record writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/device_services.h"

namespace nuv::sim {

// A call's text up to " = ": the service ("hid" or "tree"), the method and
// its arguments. The recording and the replay write it with the same code,
// so a call is the recorded one exactly when the two texts are equal.
class CallText {
public:
    CallText& Begin(const char* service, const char* method);
    CallText& Number(uint64_t value);
    CallText& Hex(uint32_t value);                 // 0x-prefixed
    CallText& Set(DeviceInfoSet set);              // "invalid" for kInvalidInfoSet
    CallText& Bytes(const uint8_t* bytes, size_t count);   // "5A 00 ..." as the traffic record writes them
    CallText& Quoted(const char* bytes, size_t count);     // one token: "..." with %XX escapes
    CallText& Word(const char* word);
    // Starts the results: " =".
    CallText& Results();
    // The number a failed call left (read from the service right after it).
    CallText& Error(uint32_t error);
    const std::string& text() const { return text_; }
    std::string& text() { return text_; }

private:
    std::string text_;
};

// What a recorded call returned, read from the text after " = ".
struct RecordedAnswer {
    uint64_t result = 0;            // the return value: 1/0, a set, a handle, a CR result, an error number
    std::vector<uint64_t> values;   // what its out-arguments held afterwards
    std::string data;               // a path, a hardware-ID list (both unescaped), or a report's bytes
    bool hasData = false;
    bool failed = false;            // it ends with err=N: the service's last error right after it
    uint32_t error = 0;
    bool operator==(const RecordedAnswer&) const = default;
};

struct RecordedCall {
    uint32_t tick = 0;       // when the call returned
    uint32_t tookMs = 0;     // how long before that it was made
    std::string call;        // "hid SetFeature 4103 64 5A ..."
    RecordedAnswer answer;
    size_t line = 0;         // in the file, from 1
    bool operator==(const RecordedCall&) const = default;
};

// The clock a record's ticks come from. A virtual clock is exact: a replay
// of an unchanged program makes every call at its recorded tick. A real one
// counts in the steps of the system's tick, and the recorded host spent time
// of its own between calls that a replay on virtual time does not.
enum class RecordClock { Real, Virtual };

struct CallRecord {
    uint32_t startTick = 0;              // when recording began
    RecordClock clock = RecordClock::Real;
    std::vector<RecordedCall> calls;
    bool complete = false;               // it has its END line
    bool operator==(const CallRecord&) const = default;
};

// The record's first lines and the marks around the calls.
inline constexpr const char* kCallRecordHeader = "; NUVDravFlasher device-services record 1";
std::string FormatStartLine(uint32_t tick, RecordClock clock);
std::string FormatEndLine(uint32_t tick);
// "<tick> <call> = <results>" without the line end, with "+<took>" after the
// tick for a call that took time.
void AppendCallLine(std::string& out, uint32_t tick, uint32_t tookMs, const std::string& callAndResults);

// Reads a whole record; false with one line (naming the line number) for
// anything that is not a record as the recording writes it.
bool ParseCallRecord(const std::string& text, CallRecord& record, std::string& error);

}  // namespace nuv::sim
