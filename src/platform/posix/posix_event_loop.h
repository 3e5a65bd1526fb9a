// The event loop of a native Linux run: the shared TimerLoop, blocking in
// poll() until the next due timer or a signal. Linux has no title bar to
// close the window with: SIGINT (the operator's Ctrl+C), SIGTERM (a service
// manager or deployment agent stopping the job) and SIGHUP (the terminal
// closed) are each a close request, handled like the title bar's at the next
// pass over the pending events, so a running procedure is never cut off and
// the closing sequence always runs. Every further request is one too: only
// SIGKILL ends the process mid-write. SIGPIPE (a closed pipe on standard
// output or error, e.g. a pager that the same Ctrl+C ended) ends nothing:
// the write fails instead. They are caught from the loop's first pass over
// the pending events to its destruction (so also while the run's devices and
// files are let go after the window closed), which leaves the signal mask
// and dispositions as it found them. A loop that never runs (a virtual-time
// run has a loop of its own) leaves them to the system.
#pragma once

#include <csignal>

#include "platform/timer_loop.h"

namespace nuv {

class PosixEventLoop : public TimerLoop {
public:
    explicit PosixEventLoop(Clock& clock) : TimerLoop(clock) {}
    ~PosixEventLoop() override;
    PosixEventLoop(const PosixEventLoop&) = delete;
    PosixEventLoop& operator=(const PosixEventLoop&) = delete;

    void HandlePendingEvents() override;
    // From here on SIGINT, SIGTERM and SIGHUP are close requests, read by the
    // loop's next pass, instead of ending the process. The loop's first pass
    // starts it too; a host calls it at once so that a stop sent while the
    // program starts up is no exception.
    void StartCatching();

protected:
    void BlockFor(uint32_t ms) override;

private:
    // Each close signal that arrived becomes a close request due now.
    void TakeSignals();

    bool catching_ = false;
    int signalFd_ = -1;         // the caught signals, read instead of delivered
    sigset_t previousMask_{};
};

}  // namespace nuv
