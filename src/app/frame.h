// The frame of the program: the host it runs on and the process-wide values
// that every layer may read and write: the settings record and the values
// the run changes after reading it, the exit code
// and the two line logs. The window shows the logs (Memo1, Memo2); the
// program context (ui/program.h) builds the device session and the window on
// top of one Frame.
#pragma once

#include <cstdint>
#include <string>

#include "app/exit_code.h"
#include "app/line_log.h"
#include "app/run_report.h"
#include "app/runtime_settings.h"
#include "app/settings.h"
#include "platform/host.h"

namespace nuv {

struct Frame {
    explicit Frame(Host& h) : host(h) {
        report.startTick = h.clock.TickCount();
        report.startUtc = h.clock.UtcNow();
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    Host& host;
    Settings settings;             // what the last reading of DRAV.ini came to
    RuntimeSettings runtime;       // the values the run changes after reading
    // The last write wins; mapped by RETURNCODETYPE at the end.
    uint8_t exitCode = exit_codes::kEndedBeforeResult;
    LineLog operatorMessages;      // what the operator reads, and the result log
    LineLog diagnosticTrace;       // shown and saved only when ENABLE of MESSAGE is set
    // The board folder the image came from when this selection's board rule
    // read the device's revision (cleared at each selection); the update
    // keeps it for a device that is left in flash mode, where no revision
    // can be read.
    std::string boardFolder;
    RunReport report;              // what the run did, for the run report
};

}  // namespace nuv
