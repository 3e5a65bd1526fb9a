// The event loop of a native Linux run: the shared TimerLoop, blocking in
// poll() until the next due timer or the operator's Ctrl+C. Linux has no
// title bar to close the window with; the first SIGINT is the operator's
// close request, handled like the title bar's at the next pass over the
// pending events, and a second one ends the process as usual. Ctrl+C is
// caught only while the loop runs.
#pragma once

#include <csignal>

#include "platform/timer_loop.h"

namespace nuv {

class PosixEventLoop : public TimerLoop {
public:
    explicit PosixEventLoop(Clock& clock) : TimerLoop(clock) {}
    ~PosixEventLoop() override { StopCatching(); }
    PosixEventLoop(const PosixEventLoop&) = delete;
    PosixEventLoop& operator=(const PosixEventLoop&) = delete;

    void HandlePendingEvents() override;
    void RunUntilClosed() override;

protected:
    void BlockFor(uint32_t ms) override;

private:
    // A SIGINT that arrived becomes a close request due now.
    void TakeInterrupt();
    void StartCatching();
    void StopCatching();

    int signalFd_ = -1;         // SIGINT, read instead of delivered while catching
    sigset_t previousMask_{};
};

}  // namespace nuv
