/*
 * Timers are switched through the event loop, using each timer's design interval. The three close
 * paths share CloseNow and differ only in when they defer. A deferred close leaves closePending
 * set, for CloseWhenPending to finish later.
 */
#include "ui/window_control.h"

#include <string>

#include "ui/form_close.h"
#include "ui/program.h"

namespace nuv {

namespace {

// closePending is cleared and the form marked closed before FormClose runs, so a later close
// request returns at once instead of closing twice.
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

void CloseForSessionEnd(Program& program) {
    if (program.form.closed) return;
    // Unlike CloseMainWindow, this ignores handlerDepth; only an active procedure defers the
    // close.
    if (program.procedures.active) {
        const std::string line = "The session ended while an update was running; the next run updates the device again.";
        program.host.system.WriteStderr(line + "\n");
        program.diagnosticTrace.Append(line);
        program.closePending = true;
        return;
    }
    CloseNow(program);
}

}  // namespace nuv
