// The event loop of the Windows host: the shared TimerLoop's timers, with the
// thread's message queue as the source of input. Waiting blocks in
// MsgWaitForMultipleObjectsEx until the next timer is due or a message
// arrives; handling events first brings the window up to date, then
// dispatches the window messages (clicks and keys become WindowEvents), then
// fires what is due. A plain sleep does none of this, so the window freezes.
#pragma once

#include "platform/timer_loop.h"
#include "platform/win32/win32_window_view.h"

namespace nuv {

class Win32EventLoop : public TimerLoop {
public:
    Win32EventLoop(Clock& clock, Win32WindowView& view);

    void HandlePendingEvents() override;
    // Closing the window also takes it off the screen.
    void EndLoop() override;

protected:
    void BlockFor(uint32_t ms) override;
    // A window on screen can still be clicked.
    bool ExternalInputPossible() const override { return view_.OnScreen(); }

private:
    void DispatchMessages();

    Win32WindowView& view_;
};

}  // namespace nuv
