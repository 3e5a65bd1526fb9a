/*
 * Tests how window events reach the program. RunHandler catches an error thrown by a handler,
 * stops that handler and reports the message on stderr and in the diagnostic trace. Key events
 * scheduled on the virtual loop reach the form even while WaitWithEvents is pumping it. A
 * title-bar close runs the form's close once, stops the blink timer and ends the loop.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "device/wait_helper.h"
#include "ui/event_dispatch.h"
#include "ui/form_keys.h"
#include "ui/program_fixture.h"

namespace nuv {
namespace {

using testing::ProgramFixture;

TEST(EventDispatch, EscapingErrorIsShownAndSkipsTheRestOfTheHandler) {
    ProgramFixture f;
    int steps = 0;
    RunHandler(*f.program, [&] {
        ++steps;
        throw std::runtime_error("'x' is not a valid integer value");
        // Never reached: the throw ends the handler, which the count of 1 checks.
        ++steps;
    });
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(f.virtualHost.system.stderrText, "'x' is not a valid integer value\n");
    EXPECT_EQ(f.program->diagnosticTrace.lines, std::vector<std::string>{"'x' is not a valid integer value"});
}

TEST(EventDispatch, KeysReachTheFormAlsoDuringAWait) {
    ProgramFixture f;
    Program& p = *f.program;
    f.virtualHost.loop.SetDispatcher([&](const WindowEvent& e) { DispatchWindowEvent(p, e); });
    // Both events fall inside the first 100 ms wait, which pumps the loop; releasing key 65 leaves
    // Ctrl held.
    f.virtualHost.loop.ScheduleInput(30, {EventKind::KeyDown, 0, "", kCtrlKey});
    f.virtualHost.loop.ScheduleInput(60, {EventKind::KeyUp, 0, "", 65});
    WaitWithEvents(p.session, 100);
    EXPECT_EQ(p.ctrlHeld, 1);
    // The second wait runs from 100 to 200 ms, so the Ctrl release at 130 arrives during it.
    f.virtualHost.loop.ScheduleInput(130, {EventKind::KeyUp, 0, "", kCtrlKey});
    WaitWithEvents(p.session, 100);
    EXPECT_EQ(p.ctrlHeld, 0);
}

TEST(EventDispatch, TitleBarCloseRunsFormCloseOnceAndEndsTheLoop) {
    ProgramFixture f;
    Program& p = *f.program;
    f.virtualHost.loop.SetDispatcher([&](const WindowEvent& e) { DispatchWindowEvent(p, e); });
    f.virtualHost.loop.StartTimer(kTimer2, 500);
    f.virtualHost.loop.ScheduleInput(700, {EventKind::CloseRequest, 0, "", 0});
    // A second close at the same tick must not run the close handler again.
    f.virtualHost.loop.ScheduleInput(700, {EventKind::CloseRequest, 0, "", 0});
    f.virtualHost.loop.RunUntilClosed();
    EXPECT_TRUE(p.form.closed);
    // The close at 700 ms plus the handler's 500 ms pause ends the run at 1200.
    EXPECT_EQ(f.virtualHost.clock.TickCount(), 1200u) << "the close handler pauses 500 ms";
    EXPECT_EQ(f.virtualHost.system.executionStates, std::vector<uint32_t>{0x80000000u});
    // Only the 500 ms tick fired; had the timer kept going through the pause, a tick at 1000 would
    // have changed the colour again.
    EXPECT_EQ(p.form.Panel1.colour, colours::kCream) << "one blink tick at 500, none after the close";
    EXPECT_FALSE(f.virtualHost.loop.TimerRunning(kTimer2));
}

}  // namespace
}  // namespace nuv
