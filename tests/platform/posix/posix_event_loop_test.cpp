#include "platform/posix/posix_event_loop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "platform/virtual/virtual_clock.h"

namespace nuv {
namespace {

bool InterruptBlocked() {
    sigset_t mask;
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, SIGINT) == 1;
}

// Ctrl+C while a timer keeps the loop running: the loop wakes, the close
// request is dispatched like the title bar's, and Ctrl+C is the system's again.
TEST(PosixEventLoop, CtrlCIsOneCloseRequestAndTheNextOneIsTheSystems) {
    ASSERT_FALSE(InterruptBlocked());
    VirtualClock clock;
    std::vector<EventKind> seen;
    {
        PosixEventLoop loop(clock);
        if (!InterruptBlocked()) GTEST_SKIP() << "no signalfd on this system";
        loop.SetDispatcher([&](const WindowEvent& event) {
            seen.push_back(event.kind);
            if (event.kind == EventKind::CloseRequest) loop.EndLoop();
        });
        loop.StartTimer(1, 1000);
        raise(SIGINT);   // blocked: it waits to be read
        loop.RunUntilClosed();
        EXPECT_EQ(seen, std::vector<EventKind>{EventKind::CloseRequest});
        EXPECT_EQ(loop.ending(), LoopEnding::Closed);
        EXPECT_FALSE(InterruptBlocked());
    }
    EXPECT_FALSE(InterruptBlocked());
}

TEST(PosixEventLoop, LeavesTheSignalMaskAsItFoundIt) {
    {
        VirtualClock clock;
        PosixEventLoop loop(clock);
    }
    EXPECT_FALSE(InterruptBlocked());
}

}  // namespace
}  // namespace nuv
