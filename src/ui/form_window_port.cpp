/*
 * Gives a procedure running elsewhere a way to act on the window: each FormWindowPort call maps
 * onto the program's form model, its timers, its event loop or its window view. The procedure
 * never touches the form itself.
 */
#include "ui/form_window_port.h"

#include "ui/connection_buttons.h"
#include "ui/layouts.h"
#include "ui/program.h"
#include "ui/timer_roles.h"
#include "ui/window_control.h"

namespace nuv {

namespace {

// What the system shows beside the program when it would end the session.
constexpr const char* kSessionEndReason = "Firmware update in progress";

}  // namespace

void FormWindowPort::SetProgress(int percent) { program_.form.progressPosition = percent; }

// Handles pending events so the window keeps responding during long device work.
void FormWindowPort::PumpEvents() { program_.host.loop.HandlePendingEvents(); }

void FormWindowPort::GiveBackSystemMenu() { SetSystemMenu(program_, true); }

void FormWindowPort::ShowFinishedPicture() {
    program_.form.Image3.visible = false;
    program_.form.Image4.visible = true;
}

void FormWindowPort::SetVersionLine(const std::string& caption) { program_.form.Label2.caption = caption; }

void FormWindowPort::ShowConnection(ConnectOutcome outcome) {
    // The nuv:: qualifier calls the free function and not this member of the same name, which
    // would otherwise recurse. The same holds for CloseMainWindow below.
    nuv::ShowConnection(program_.allowedSteps, program_.form, outcome);
}

void FormWindowPort::StartAlarmBlink() { SetTimerEnabled(program_, kAlarmBlinkTimer, true); }

void FormWindowPort::CloseMainWindow() { nuv::CloseMainWindow(program_); }

void FormWindowPort::HoldSessionEnd(bool held) {
    WindowView* view = program_.host.window;
    // Without a window view, as when headless, there is no session end to hold or release.
    if (!view) return;
    if (held)
        view->HoldSessionEnd(kSessionEndReason);
    else
        view->ReleaseSessionEnd();
}

}  // namespace nuv
