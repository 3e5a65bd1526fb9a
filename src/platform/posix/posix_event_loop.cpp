#include "platform/posix/posix_event_loop.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

namespace nuv {

namespace {

sigset_t InterruptSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    return set;
}

}  // namespace

// SIGINT is blocked and read from a signalfd: no handler, nothing global.
void PosixEventLoop::StartCatching() {
    if (signalFd_ >= 0) return;
    const sigset_t set = InterruptSet();
    if (sigprocmask(SIG_BLOCK, &set, &previousMask_) != 0) return;
    signalFd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (signalFd_ < 0) sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
}

void PosixEventLoop::RunUntilClosed() {
    StartCatching();
    TimerLoop::RunUntilClosed();
    StopCatching();
}

void PosixEventLoop::StopCatching() {
    if (signalFd_ < 0) return;
    close(signalFd_);
    signalFd_ = -1;
    sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
}

void PosixEventLoop::TakeInterrupt() {
    if (signalFd_ < 0) return;
    signalfd_siginfo info{};
    if (read(signalFd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return;
    // The next Ctrl+C is the system's again.
    StopCatching();
    WindowEvent close;
    close.kind = EventKind::CloseRequest;
    ScheduleInput(clock_.TickCount(), close);
}

void PosixEventLoop::HandlePendingEvents() {
    TakeInterrupt();
    TimerLoop::HandlePendingEvents();
}

void PosixEventLoop::BlockFor(uint32_t ms) {
    if (signalFd_ < 0) {
        clock_.Sleep(ms);
        return;
    }
    const uint32_t start = clock_.TickCount();
    pollfd interrupt{signalFd_, POLLIN, 0};
    // Blocks until the time is up or Ctrl+C arrives; a stray signal resumes the wait.
    for (uint32_t passed = 0; passed < ms; passed = clock_.TickCount() - start) {
        const int ready = poll(&interrupt, 1, static_cast<int>(ms - passed));
        if (ready > 0) {
            TakeInterrupt();
            return;
        }
        if (ready == 0 || errno != EINTR) return;
    }
}

}  // namespace nuv
