// --record=FILE: every call the run makes into the device services, written
// to FILE with what it returned (sim/call_record.h). Only a run given the
// option has the recording services between the program and the devices.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "platform/native_host.h"
#include "sim/call_record.h"

namespace nuv {

class RunRecord {
public:
    // Records the host's device services on its clock, whose kind the record
    // says; an empty path records nothing.
    RunRecord(const std::string& path, const Host& host, sim::RecordClock clock, std::ostream& errors);
    ~RunRecord();
    RunRecord(const RunRecord&) = delete;
    RunRecord& operator=(const RunRecord&) = delete;

    // The host the program runs on: the given one, with the recording
    // services and a window whose session end writes the record out first.
    Host& host() { return host_; }
    // Ends the record and writes it out: at the run's end, however it ended.
    void Finish();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    Host host_;
};

// The program on the native host (entry/console_run.h), recorded when a path is given.
uint32_t RunOnNativeHostRecorded(NativeHost& native, const std::string& recordPath, std::ostream& errors);

}  // namespace nuv
