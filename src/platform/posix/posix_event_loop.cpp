#include "platform/posix/posix_event_loop.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

namespace nuv {

namespace {

constexpr int kCloseSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t CaughtSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kCloseSignals) sigaddset(&set, signal);
    sigaddset(&set, SIGPIPE);
    return set;
}

bool IsCloseSignal(uint32_t signal) {
    for (int close : kCloseSignals)
        if (signal == static_cast<uint32_t>(close)) return true;
    return false;
}

}  // namespace

// The signals are blocked and read from a signalfd: no handler, nothing global.
void PosixEventLoop::StartCatching() {
    if (catching_) return;
    catching_ = true;
    const sigset_t set = CaughtSet();
    if (sigprocmask(SIG_BLOCK, &set, &previousMask_) != 0) return;
    signalFd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (signalFd_ < 0) sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
}

// A signal still pending when the loop is gone comes after the run's end:
// ignoring a signal discards its pending instances, so it is ignored while
// it is unblocked, and then has its own disposition back.
PosixEventLoop::~PosixEventLoop() {
    if (signalFd_ < 0) return;
    close(signalFd_);
    const sigset_t set = CaughtSet();
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous[NSIG] = {};
    for (int signal = 1; signal < NSIG; ++signal)
        if (sigismember(&set, signal) == 1) sigaction(signal, &ignore, &previous[signal]);
    sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
    for (int signal = 1; signal < NSIG; ++signal)
        if (sigismember(&set, signal) == 1) sigaction(signal, &previous[signal], nullptr);
}

void PosixEventLoop::TakeSignals() {
    if (signalFd_ < 0) return;
    signalfd_siginfo info{};
    while (read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (!IsCloseSignal(info.ssi_signo)) continue;
        WindowEvent close;
        close.kind = EventKind::CloseRequest;
        ScheduleInput(clock_.TickCount(), close);
    }
}

void PosixEventLoop::HandlePendingEvents() {
    StartCatching();
    TakeSignals();
    TimerLoop::HandlePendingEvents();
}

void PosixEventLoop::BlockFor(uint32_t ms) {
    StartCatching();
    if (signalFd_ < 0) {
        clock_.Sleep(ms);
        return;
    }
    const uint32_t start = clock_.TickCount();
    pollfd signals{signalFd_, POLLIN, 0};
    // Blocks until the time is up or a signal arrives; a stray one resumes the wait.
    for (uint32_t passed = 0; passed < ms; passed = clock_.TickCount() - start) {
        const int ready = poll(&signals, 1, static_cast<int>(ms - passed));
        if (ready > 0) {
            TakeSignals();
            return;
        }
        if (ready == 0 || errno != EINTR) return;
    }
}

}  // namespace nuv
