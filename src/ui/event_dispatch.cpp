#include "ui/event_dispatch.h"

#include <exception>
#include <string_view>

#include "platform/timer_loop.h"
#include "ui/blink_timers.h"
#include "ui/button1_click.h"
#include "ui/button4_click.h"
#include "ui/error_display.h"
#include "ui/form_keys.h"
#include "ui/manual_controls.h"
#include "ui/parameter_machine.h"
#include "ui/program.h"
#include "ui/silent_run.h"
#include "ui/startup_sequencer.h"
#include "ui/update_machine.h"
#include "ui/window_control.h"

namespace nuv {

namespace {

using Handler = void (*)(Program&);

// startsWork: the handler may start device work, so it waits its turn while
// a procedure runs (one procedure at a time); the blinks never do.
struct TimerHandler {
    TimerId timer;
    Handler handler;
    bool startsWork;
};

struct ClickHandler {
    std::string_view component;
    Handler handler;
    bool startsWork;
};

constexpr TimerHandler kTimerHandlers[] = {
    {kTimer1, Timer1Timer, true}, {kTimer2, Timer2Timer, false}, {kTimer3, Timer3Timer, true},
    {kTimer4, Timer4Timer, true}, {kTimer5, Timer5Timer, false},
};

// "Close" needs no turn: a close during a procedure waits for its end by itself.
constexpr ClickHandler kClickHandlers[] = {
    {"Button1", Button1Click, true},
    {"Button2", Button2Click, true},
    {"Button3", Button3Click, true},
    {"Button4", Button4Click, true},
    {"Button5", Button5Click, true},
    {"Button6", Button6Click, false},
};

const TimerHandler* TimerHandlerFor(int timerId) {
    for (const TimerHandler& entry : kTimerHandlers)
        if (entry.timer == timerId) return &entry;
    return nullptr;
}

const ClickHandler* ClickHandlerFor(const std::string& component) {
    for (const ClickHandler& entry : kClickHandlers)
        if (entry.component == component) return &entry;
    return nullptr;
}

// A window delivers clicks only to controls that are enabled and visible,
// inside containers that are visible.
bool Clickable(Form1& form, const std::string& name) {
    for (const Component* c = form.Find(name); c; c = c->parent.empty() ? nullptr : form.Find(c->parent))
        if (!c->visible || !c->enabled) return false;
    return form.Find(name) != nullptr;
}

void RunIfItsTurn(Program& program, Handler handler, bool startsWork) {
    if (startsWork && program.procedures.active) return;
    RunHandler(program, [&] { handler(program); });
}

void HandleEvent(Program& program, const WindowEvent& event) {
    switch (event.kind) {
    case EventKind::TimerTick:
        if (const TimerHandler* entry = TimerHandlerFor(event.timerId))
            RunIfItsTurn(program, entry->handler, entry->startsWork);
        break;
    case EventKind::Click:
        if (const ClickHandler* entry = ClickHandlerFor(event.component);
            entry && Clickable(program.form, event.component))
            RunIfItsTurn(program, entry->handler, entry->startsWork);
        break;
    case EventKind::KeyDown:
        RunHandler(program, [&] { FormKeyDown(program, event.keyCode); });
        break;
    case EventKind::KeyUp:
        RunHandler(program, [&] { FormKeyUp(program, event.keyCode); });
        break;
    case EventKind::CloseRequest:
        // Stopping now would leave a half-written device: the close waits.
        if (program.procedures.active && !program.form.closed) ++program.closesAwaitingProcedure;
        RunHandler(program, [&] { CloseMainWindow(program); });
        break;
    }
}

}  // namespace

void RunHandler(Program& program, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const TimeLimitCut&) {
        throw;   // the simulated world ended: nothing of the program runs on
    } catch (const std::exception& error) {
        ShowError(program, error.what());
    } catch (...) {
        ShowError(program, "");
    }
}

void DispatchWindowEvent(Program& program, const WindowEvent& event) {
    ++program.handlerDepth;
    HandleEvent(program, event);
    --program.handlerDepth;
    if (program.handlerDepth > 0) return;
    CloseWhenPending(program);
    CloseIdleHiddenWindow(program);
}

}  // namespace nuv
