/*
 * Closes the main window of a hidden run once nothing is left to do: the window is not already
 * closed, no handler is running, no procedure or start-up run is active, and none of the three
 * machine timers is running.
 */
#include "ui/silent_run.h"

#include "ui/program.h"
#include "ui/run_ending.h"
#include "ui/timer_roles.h"
#include "ui/window_control.h"

namespace nuv {

namespace {

bool WorkPending(const Program& program) {
    if (program.procedures.active || program.startupRunActive) return true;
    const EventLoop& loop = program.host.loop;
    return loop.TimerRunning(kUpdateMachineTimer) || loop.TimerRunning(kParameterMachineTimer) || loop.TimerRunning(kStartupSequencerTimer);
}

}  // namespace

void CloseIdleHiddenWindow(Program& program) {
    if (!WindowHidden(program) || program.form.closed || program.handlerDepth > 0) return;
    if (WorkPending(program)) return;
    CloseMainWindow(program);
}

}  // namespace nuv
