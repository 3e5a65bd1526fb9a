// What the procedures and handlers may do to the window beyond editing the
// model: run its timers and close it.
#pragma once

#include "ui/form_model.h"

namespace nuv {

struct Program;

// Starts (with its design interval) or stops one of the five timers on the event loop.
void SetTimerEnabled(Program& program, TimerId timer, bool enabled);

// Closes the main window: runs FormClose once (a second request does nothing
// more), fires no further timers and ends the event loop. Asked for inside a
// handler, the close is done once no handler runs any more and no procedure
// is active (CloseWhenPending); the caller's handler runs on to its end, and
// a procedure is never cut off by the close handler's device handshake.
void CloseMainWindow(Program& program);

// Does a close that was asked for inside a handler, once none runs and no
// procedure is active. The event dispatch calls it after every event.
void CloseWhenPending(Program& program);

// The system ends the session: the process ends as soon as this returns, so
// the close is done now, also inside a handler. Only a running procedure is
// not cut off: the device would be left half written. It then says that the
// session ended mid-update (the pending-update record has the next run
// update again) and the close waits for the procedure as any close does.
void CloseForSessionEnd(Program& program);

}  // namespace nuv
