// What an update procedure (the firmware update, the load-code flow, the
// parameter update and their closing sequence) may use. Procedures are plain
// functions taking a ProcedureContext&; the program context holds one.
#pragma once

#include "app/frame.h"
#include "device/device_session.h"
#include "image/image_stream.h"
#include "procedures/window_port.h"

namespace nuv {

struct ProcedureContext {
    // Settings, ExitCode and the two line logs (with the operator messages'
    // font size and colour); the result log, the trace file, the read-back
    // dump and the version record are written through it (app/result_log.h,
    // app/readback_dump.h, app/version_record.h).
    Frame& frame;
    // The device, through the protocol routines, and the wait helper.
    DeviceSession& session;
    // The image to write. A procedure copies it before changing anything.
    const ImageStream& image;
    // Everything a procedure does to the window.
    WindowPort& window;
    // True while a procedure runs. The procedures pump window events, so a
    // click, a tick or a close request can arrive mid-run; while this is set
    // a second start does nothing and closing waits for the run to end.
    bool active = false;
};

// Runs one step of a procedure (`step()` says whether it succeeded) and
// tallies it for the run report.
template <typename Step>
bool TimedStep(ProcedureContext& context, ReportStep which, Step&& step) {
    return TimedStep(context.frame.report, context.frame.host.clock, which, step);
}

}  // namespace nuv
