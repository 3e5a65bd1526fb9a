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

// Ctrl+C while the loop waits for a timer: the loop wakes, the close request
// is dispatched like the title bar's, and Ctrl+C is the system's again.
TEST(PosixEventLoop, CtrlCIsOneCloseRequestAndTheNextOneIsTheSystems) {
    ASSERT_FALSE(InterruptBlocked());
    VirtualClock clock;
    PosixEventLoop loop(clock);
    std::vector<EventKind> seen;
    bool caught = false;
    loop.SetDispatcher([&](const WindowEvent& event) {
        seen.push_back(event.kind);
        if (event.kind == EventKind::KeyDown) {
            caught = InterruptBlocked();
            if (caught) raise(SIGINT);   // waits to be read; else nothing catches it
        }
        if (event.kind != EventKind::KeyDown) loop.EndLoop();
    });
    loop.StartTimer(1, 1000);
    WindowEvent key;
    key.kind = EventKind::KeyDown;
    loop.ScheduleInput(0, key);
    loop.RunUntilClosed();
    EXPECT_TRUE(caught);
    EXPECT_EQ(seen, (std::vector<EventKind>{EventKind::KeyDown, EventKind::CloseRequest}));
    EXPECT_EQ(clock.TickCount(), 0u) << "woken at once, the timer not waited for";
    EXPECT_FALSE(InterruptBlocked());
}

TEST(PosixEventLoop, CatchesCtrlCOnlyWhileItRuns) {
    VirtualClock clock;
    PosixEventLoop loop(clock);
    EXPECT_FALSE(InterruptBlocked());
    bool blockedInside = false;
    loop.SetDispatcher([&](const WindowEvent&) {
        blockedInside = InterruptBlocked();
        loop.EndLoop();
    });
    loop.StartTimer(1, 1);
    clock.Advance(1);
    loop.RunUntilClosed();
    EXPECT_TRUE(blockedInside);
    EXPECT_FALSE(InterruptBlocked());
}

}  // namespace
}  // namespace nuv
