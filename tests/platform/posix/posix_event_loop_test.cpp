#include "platform/posix/posix_event_loop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "platform/virtual/virtual_clock.h"

namespace nuv {
namespace {

bool Blocked(int signal) {
    sigset_t mask;
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, signal) == 1;
}

// Each polite signal, and each one again, is a close request: a second
// request must not end the process in the middle of a write. A closed pipe
// ends nothing.
TEST(PosixEventLoop, EveryCloseSignalIsACloseRequestAndNoneEndsTheProcess) {
    const struct {
        const char* name;
        std::vector<int> signals;
        size_t closeRequests;
    } cases[] = {
        {"Ctrl+C", {SIGINT}, 1},
        {"service stop", {SIGTERM}, 1},
        {"terminal closed", {SIGHUP}, 1},
        {"stop, then Ctrl+C", {SIGTERM, SIGINT}, 2},
        {"closed pipe", {SIGPIPE}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualClock clock;
        PosixEventLoop loop(clock);
        std::vector<EventKind> seen;
        loop.SetDispatcher([&](const WindowEvent& event) { seen.push_back(event.kind); });
        loop.HandlePendingEvents();   // the loop runs: from now on the signals are its
        for (int signal : c.signals) raise(signal);   // waits to be read
        loop.HandlePendingEvents();
        EXPECT_EQ(seen, std::vector<EventKind>(c.closeRequests, EventKind::CloseRequest));
        // Still caught after the first: a further request is one more close request.
        raise(SIGINT);
        loop.HandlePendingEvents();
        EXPECT_EQ(seen.size(), c.closeRequests + 1);
    }
}

// A signal wakes the loop waiting for a timer at once.
TEST(PosixEventLoop, ASignalWakesTheWaitingLoop) {
    VirtualClock clock;
    PosixEventLoop loop(clock);
    std::vector<EventKind> seen;
    loop.SetDispatcher([&](const WindowEvent& event) {
        seen.push_back(event.kind);
        if (event.kind == EventKind::KeyDown) raise(SIGTERM);
        if (event.kind == EventKind::CloseRequest) loop.EndLoop();
    });
    loop.StartTimer(1, 1000);
    WindowEvent key;
    key.kind = EventKind::KeyDown;
    loop.ScheduleInput(0, key);
    loop.RunUntilClosed();
    EXPECT_EQ(seen, (std::vector<EventKind>{EventKind::KeyDown, EventKind::CloseRequest}));
    EXPECT_EQ(clock.TickCount(), 0u) << "woken at once, the timer not waited for";
}

// Caught from the loop's first pass on, while it lives: a signal that
// arrives once the loop is done ends nothing (the process would die here if
// it were delivered), and then the mask and the dispositions are the
// system's again. A loop that never ran leaves them alone.
TEST(PosixEventLoop, CatchesFromItsFirstPassWhileItLivesAndLeavesTheProcessAsFound) {
    ASSERT_FALSE(Blocked(SIGTERM));
    {
        VirtualClock clock;
        PosixEventLoop unused(clock);
        EXPECT_FALSE(Blocked(SIGTERM));
    }
    {
        VirtualClock clock;
        PosixEventLoop loop(clock);
        loop.HandlePendingEvents();
        EXPECT_TRUE(Blocked(SIGINT));
        EXPECT_TRUE(Blocked(SIGTERM));
        EXPECT_TRUE(Blocked(SIGHUP));
        raise(SIGTERM);
    }
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        EXPECT_FALSE(Blocked(signal)) << signal;
        struct sigaction action {};
        sigaction(signal, nullptr, &action);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << signal;
    }
}

}  // namespace
}  // namespace nuv
