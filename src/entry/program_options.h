// Options beyond the operator's switches: run against a simulated sensor hub
// described in a file, on real or on virtual time. They begin with "--", so
// no slash switch ever matches them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/native_host.h"

namespace nuv {

struct ProgramOptions {
    std::string simulateFile;   // --simulate=FILE
    bool virtualTime = false;   // --virtual-time
    std::string recordFile;     // --record=FILE
    bool help = false;          // --help, or /? as Windows programs take it
    bool version = false;       // --version
    std::string reportFile;     // --report=FILE: the run report goes there
};

// Reads the "--" options and "/?"; false with one line for an unknown or
// incomplete one.
bool ReadProgramOptions(const std::vector<std::string>& args, ProgramOptions& options, std::string& error);

using NativeHostFactory =
    std::function<std::unique_ptr<NativeHost>(std::vector<std::string> args, std::optional<DeviceServices> devices)>;

// Runs the program as the options ask: on the host's own devices, or on the
// described simulated hub, whose flash is written back when the run ends. A
// bad option or description is refused with one line on errors before
// anything else happens. --help and --version print on out and end with 0
// without making a host: no device, file or lock is touched. Returns the
// process exit code.
uint32_t RunWithProgramOptions(std::vector<std::string> args, const NativeHostFactory& makeHost, std::ostream& out,
                               std::ostream& errors);

}  // namespace nuv
