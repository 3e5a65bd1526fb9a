/*
 * These tests check TimerLoop and WaitWithEvents on a VirtualClock, whose time moves only when the
 * test or a handler calls Sleep. Each test installs a dispatcher that records the tick and the
 * event, starts timers or schedules input, and drives the loop with HandlePendingEvents, RunUntil
 * or RunUntilClosed. The record is then compared with the exact expected sequence. The WaitHelper
 * tests go through a SessionFixture, whose VirtualHost holds the loop and clock that the waited-on
 * session uses.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "device/session_fixture.h"
#include "device/wait_helper.h"
#include "platform/virtual/virtual_host.h"

namespace nuv {
namespace {

using testing::SessionFixture;

// What a dispatcher saw: (tick, timer id or -key code) in order.
using Seen = std::vector<std::pair<uint32_t, int>>;

// Timer ticks are recorded as their id and keys as the negated code, so key 17 shows as -17 and
// one int distinguishes them in Seen.
int Label(const WindowEvent& e) { return e.kind == EventKind::TimerTick ? e.timerId : -e.keyCode; }

WindowEvent Key(int code) {
    WindowEvent e;
    e.kind = EventKind::KeyDown;
    e.keyCode = code;
    return e;
}

// The clock jumps 550 ms past a 100 ms timer, yet the five missed periods give a single tick at
// 550, and the second pass finds nothing. The next tick comes at 600, not 650, so the timer keeps
// its original 100 ms grid.
TEST(TimerLoop, CoalescesTicksMissedDuringPlainSleep) {
    VirtualClock clock;
    TimerLoop loop(clock);
    std::vector<uint32_t> ticks;
    loop.SetDispatcher([&](const WindowEvent& e) {
        if (e.kind == EventKind::TimerTick) ticks.push_back(clock.TickCount());
    });
    loop.StartTimer(1, 100);
    clock.Sleep(550);
    loop.HandlePendingEvents();
    loop.HandlePendingEvents();
    EXPECT_EQ(ticks, (std::vector<uint32_t>{550}));
    loop.RunUntil(600);
    EXPECT_EQ(ticks, (std::vector<uint32_t>{550, 600}));
}

// The first handler (timer 1 at 100) sleeps until 1100. Timer 2, overdue since 100, and timer 1,
// overdue since 200, each fire once at 1100. Both then return to the 1200 grid.
TEST(TimerLoop, TimerDueBehindALongHandlerFiresOnceAfterIt) {
    VirtualClock clock;
    TimerLoop loop(clock);
    Seen seen;
    loop.SetDispatcher([&](const WindowEvent& e) {
        seen.emplace_back(clock.TickCount(), Label(e));
        if (seen.size() == 1) clock.Sleep(1000);
    });
    loop.StartTimer(1, 100);
    loop.StartTimer(2, 100);
    loop.RunUntil(1250);
    EXPECT_EQ(seen, (Seen{{100, 1}, {1100, 2}, {1100, 1}, {1200, 1}, {1200, 2}}));
}

// At 1000 everything is overdue and fires by due time: timer 3 (100), key 65 (150), timers 2 and 5
// (200), then key 17 (also 200, after the timers), then timer 1 (300).
TEST(TimerLoop, DueEventsFireOldestFirstWithTimersBeforeInputOnTies) {
    VirtualClock clock;
    TimerLoop loop(clock);
    Seen seen;
    loop.SetDispatcher([&](const WindowEvent& e) { seen.emplace_back(clock.TickCount(), Label(e)); });
    loop.StartTimer(1, 300);
    loop.StartTimer(5, 200);
    loop.StartTimer(3, 100);
    loop.StartTimer(2, 200);
    loop.ScheduleInput(200, Key(17));
    loop.ScheduleInput(150, Key(65));
    clock.Sleep(1000);
    loop.HandlePendingEvents();
    EXPECT_EQ(seen, (Seen{{1000, 3}, {1000, -65}, {1000, 2}, {1000, 5}, {1000, -17}, {1000, 1}}));
}

// Each timer is stopped at its first tick. After the key at 2500 nothing is scheduled, so the loop
// itself delivers a CloseRequest (recorded as 0) and ends with NothingLeft, without the handler
// calling EndLoop.
TEST(TimerLoop, NothingLeftToHappenClosesTheWindow) {
    VirtualClock clock;
    TimerLoop loop(clock);
    Seen seen;
    loop.SetDispatcher([&](const WindowEvent& e) {
        seen.emplace_back(clock.TickCount(), e.kind == EventKind::CloseRequest ? 0 : Label(e));
        if (e.kind == EventKind::TimerTick) loop.StopTimer(e.timerId);
    });
    loop.StartTimer(4, 100);
    loop.ScheduleInput(2500, Key(17));
    loop.RunUntilClosed();
    EXPECT_EQ(seen, (Seen{{100, 4}, {2500, -17}, {2500, 0}}));
    EXPECT_TRUE(loop.Ended());
    EXPECT_EQ(loop.ending(), LoopEnding::NothingLeft);
}

// A timer that never stops keeps the window open; the limit closes it, but
// only once the handler that runs at the limit has ended.
TEST(TimerLoop, TimeLimitClosesTheWindowBetweenHandlers) {
    VirtualClock clock;
    TimerLoop loop(clock);
    Seen seen;
    loop.SetDispatcher([&](const WindowEvent& e) {
        seen.emplace_back(clock.TickCount(), e.kind == EventKind::CloseRequest ? 0 : Label(e));
        if (e.kind == EventKind::TimerTick) clock.Sleep(700);
        if (e.kind == EventKind::CloseRequest) loop.EndLoop();
    });
    loop.StartTimer(1, 1000);
    loop.SetTimeLimit(2500);
    loop.RunUntilClosed();
    // The tick at 2000 sleeps until 2700, past the 2500 limit. The close request therefore arrives
    // at 2700, when that handler returns, not at 2500.
    EXPECT_EQ(seen, (Seen{{1000, 1}, {2000, 1}, {2700, 0}}));
    EXPECT_EQ(loop.ending(), LoopEnding::TimeLimit);
}

// The result is the elapsed time, at least ms + 1. In the last row the 50 ms tick runs inside the
// wait and sleeps 500, so a 100 ms wait ends at 550.
TEST(WaitHelper, ReturnsOneMoreThanRequestedOrMore) {
    const struct {
        uint32_t ms;
        uint32_t sleepInTick;
        uint32_t passed;
    } cases[] = {{0, 0, 1}, {100, 0, 101}, {2000, 0, 2001}, {100, 500, 550}};
    for (const auto& c : cases) {
        SessionFixture f;
        VirtualHost& vh = f.virtualHost;
        vh.loop.StartTimer(1, 50);
        vh.loop.SetDispatcher([&](const WindowEvent&) { vh.clock.Sleep(c.sleepInTick); });
        EXPECT_EQ(WaitWithEvents(f.session, c.ms), c.passed) << c.ms << " " << c.sleepInTick;
    }
}

// Cast to uint32_t, a negative delay has its top bit set and is waited as 0 (result 1).
// 0x7FFFFFFF, the largest value with that bit clear, still gets its full wait plus one.
TEST(WaitHelper, NegativeDelayPassedOnWaitsAsZeroInsteadOfWithoutEnd) {
    for (const int32_t delay : {-1, -2000, INT32_MIN}) {
        SessionFixture f;
        EXPECT_EQ(WaitWithEvents(f.session, static_cast<uint32_t>(delay)), 1u) << delay;
    }
    SessionFixture f;
    EXPECT_EQ(WaitWithEvents(f.session, 0x7FFFFFFFu), 0x80000000u) << "the longest wait still counts";
}

// The tick at 100 starts a 250 ms wait, inside which the same timer ticks at 200 and 300 at depth
// 2. The wait ends at 351, and the outer loop's next tick is 400 at depth 1.
TEST(WaitHelper, ATickRunsReEntrantlyInsideAnEarlierTickOfTheSameTimer) {
    SessionFixture f;
    VirtualHost& vh = f.virtualHost;
    Seen seen;   // (tick, nesting depth)
    int depth = 0;
    vh.loop.SetDispatcher([&](const WindowEvent&) {
        ++depth;
        seen.emplace_back(vh.clock.TickCount(), depth);
        if (seen.size() == 1) WaitWithEvents(f.session, 250);
        --depth;
    });
    vh.loop.StartTimer(1, 100);
    vh.loop.RunUntil(450);
    EXPECT_EQ(seen, (Seen{{100, 1}, {200, 2}, {300, 2}, {400, 1}}));
}

// The tick at 10 stops the timer and waits 100 ms. Keys due at 10 and 60 are handled inside that
// wait at their own ticks, and no further tick follows up to 500.
TEST(WaitHelper, InputDueDuringAHandlersWaitIsHandledInsideIt) {
    SessionFixture f;
    VirtualHost& vh = f.virtualHost;
    Seen seen;
    vh.loop.SetDispatcher([&](const WindowEvent& e) {
        seen.emplace_back(vh.clock.TickCount(), Label(e));
        if (e.kind == EventKind::TimerTick) {
            vh.loop.StopTimer(1);
            WaitWithEvents(f.session, 100);
        }
    });
    vh.loop.StartTimer(1, 10);
    vh.loop.ScheduleInput(10, Key(17));
    vh.loop.ScheduleInput(60, Key(18));
    vh.loop.RunUntil(500);
    EXPECT_EQ(seen, (Seen{{10, 1}, {10, -17}, {60, -18}}));
}

// Ticks fall at start + 60 = 0xFFFFFFD8, then at start + 120, which wraps to 20, then at 80. The
// 200 ms wait ends at start + 201, which is 101 after the wrap.
TEST(WaitHelper, TickCounterWrapIsHarmless) {
    SessionFixture f({}, 0xFFFFFF9Cu);   // 100 ms before the counter wraps
    VirtualHost& vh = f.virtualHost;
    std::vector<uint32_t> ticks;
    vh.loop.SetDispatcher([&](const WindowEvent&) { ticks.push_back(vh.clock.TickCount()); });
    vh.loop.StartTimer(1, 60);
    EXPECT_EQ(WaitWithEvents(f.session, 200), 201u);
    EXPECT_EQ(ticks, (std::vector<uint32_t>{0xFFFFFFD8u, 20u, 80u}));
    EXPECT_EQ(vh.clock.TickCount(), 101u);
}

}  // namespace
}  // namespace nuv
