#include "ui/window_control.h"

#include "ui/form_close.h"
#include "ui/program.h"

namespace nuv {

namespace {

void CloseNow(Program& program) {
    program.closePending = false;
    program.form.closed = true;
    FormClose(program);
    for (int id = kTimer1; id <= kTimer5; ++id) SetTimerEnabled(program, static_cast<TimerId>(id), false);
    program.host.loop.EndLoop();
}

}  // namespace

void SetTimerEnabled(Program& program, TimerId timer, bool enabled) {
    if (enabled)
        program.host.loop.StartTimer(timer, Form1::timers[timer].intervalMs);
    else
        program.host.loop.StopTimer(timer);
}

void CloseMainWindow(Program& program) {
    if (program.form.closed) return;
    if (program.handlerDepth > 0) {
        program.closePending = true;
        return;
    }
    CloseNow(program);
}

void CloseWhenPending(Program& program) {
    if (!program.closePending || program.form.closed) return;
    if (program.handlerDepth > 0 || program.procedures.active) return;
    CloseNow(program);
}

}  // namespace nuv
