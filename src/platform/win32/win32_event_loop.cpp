/*
 * Feeds window input into the TimerLoop, stamping each event with the clock's tick when it
 * arrives. It keeps the window refreshed before every dispatch or wait.
 */
#include "platform/win32/win32_event_loop.h"

#include <windows.h>

namespace nuv {

namespace {

// Enough for any burst of input; a flood of messages cannot keep the
// program's timers from running.
constexpr int kMessagesPerPass = 500;

}  // namespace

Win32EventLoop::Win32EventLoop(Clock& clock, Win32WindowView& view) : TimerLoop(clock), view_(view) {
    view_.SetInputSink([this](const WindowEvent& event) { ScheduleInput(clock_.TickCount(), event); });
}

void Win32EventLoop::HandlePendingEvents() {
    // Once ended, only the timers still run; the window is neither refreshed nor pumped.
    if (!Ended()) {
        view_.Refresh();
        DispatchMessages();
    }
    TimerLoop::HandlePendingEvents();
}

void Win32EventLoop::EndLoop() {
    TimerLoop::EndLoop();
    view_.Close();
}

void Win32EventLoop::BlockFor(uint32_t ms) {
    view_.Refresh();
    ::MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    DispatchMessages();
}

void Win32EventLoop::DispatchMessages() {
    MSG message;
    for (int i = 0; i < kMessagesPerPass && ::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
        // WM_QUIT is dropped here rather than dispatched.
        if (message.message == WM_QUIT) continue;
        view_.Preview(message);
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
}

}  // namespace nuv
