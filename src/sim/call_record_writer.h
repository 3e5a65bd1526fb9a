// Writes the device-services record to its file in large blocks: a call
// costs an append to memory, not a write. What is held is written out when
// it has grown, at the end of the run and on every other way the run ends.
// A file that cannot be written never changes the run: one line on errors
// the first time, and the record is given up.
#pragma once

#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>

#include "platform/host.h"
#include "sim/call_record.h"

namespace nuv::sim {

class CallRecordWriter {
public:
    // Held in memory before a block is written out.
    static constexpr size_t kBlockSize = size_t{1} << 16;

    // clock: whether the clock's ticks are virtual, which the record says for its replay.
    CallRecordWriter(std::string path, Clock& clock, RecordClock kind, std::ostream& errors);
    ~CallRecordWriter() { Finish(); }
    CallRecordWriter(const CallRecordWriter&) = delete;
    CallRecordWriter& operator=(const CallRecordWriter&) = delete;

    // Opens the file and begins the record at the clock's tick.
    void Open();
    // The clock's tick now: when a call is made.
    uint32_t Tick() { return clock_.TickCount(); }
    // One call made at madeAt that returned now: its text up to and with its results.
    void Add(const std::string& callAndResults, uint32_t madeAt);
    // One that took no time.
    void Add(const std::string& callAndResults) { Add(callAndResults, clock_.TickCount()); }
    // Writes the held block out once it is large. Called before a call goes
    // to the services, never between a call and the reading of its error
    // number (a file write may change the system's last error).
    void WriteOutIfFull() {
        if (buffer_.size() >= kBlockSize) WriteOut();
    }
    // Writes out what is held now (the process may end right after).
    void Flush() { WriteOut(); }
    // Ends the record and writes out what is held; later calls add nothing.
    void Finish();

    const std::string& path() const { return path_; }
    bool failed() const { return failed_; }

private:
    void WriteOut();
    void GiveUp(const std::string& why);

    std::string path_;
    Clock& clock_;
    RecordClock kind_;
    std::ostream& errors_;
    std::ofstream file_;
    std::string buffer_;
    bool open_ = false;
    bool failed_ = false;
};

}  // namespace nuv::sim
