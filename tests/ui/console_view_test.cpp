/*
 * Tests the console view, which writes operator messages and a 40-cell progress line to stderr
 * instead of the window. Each Refresh prints the messages not yet shown, clearing and redrawing
 * the progress line below them, and a cleared message box is printed again in its font colour.
 * Finish ends the line with the exit code. Close requests during a procedure get a notice, and
 * RunWithConsoleView prints the whole run unless started with /S.
 */
#include "ui/console_view.h"

#include <gtest/gtest.h>

#include <string>

#include "entry/console_run.h"
#include "ui/event_dispatch.h"
#include "ui/program_fixture.h"
#include "ui/window_control.h"

namespace nuv {
namespace {

using testing::ProgramFixture;

// Returns the cursor to the line start and erases the line, so the progress bar can be overwritten
// in place.
const std::string kClear = "\r\x1b[2K";

std::string Bar(int percent) {
    // Integer division: 25% fills 25 × 40 / 100 = 10 cells, leaving 30 spaces.
    const int filled = percent * 40 / 100;
    return "Progress [" + std::string(filled, '#') + std::string(40 - filled, ' ') + "] " + std::to_string(percent) +
           "%";
}

struct Console : ProgramFixture {
    // Clears the messages the program created with, so each test sees only its own lines.
    Console() { program->operatorMessages.Clear(); }
    std::string& errors() { return virtualHost.system.stderrText; }
    ConsoleView view{*program};
};

TEST(ConsoleView, MessagesOnceEachAndTheProgressLineRedrawnBelowThem) {
    Console f;
    f.program->operatorMessages.Append("Connect ...");
    f.view.Refresh();
    f.view.Refresh();
    // The second Refresh prints nothing: each message is written once.
    EXPECT_EQ(f.errors(), "Connect ...\n");

    f.errors().clear();
    f.program->form.progressPosition = 25;
    f.view.Refresh();
    f.program->form.progressPosition = 50;
    f.program->operatorMessages.Append("Found! [USB\\VID_1EE9&PID_5150] ,and remove it form Device Manager.\n");
    f.view.Refresh();
    EXPECT_EQ(f.errors(), Bar(25) + kClear + "Found! [USB\\VID_1EE9&PID_5150] ,and remove it form Device Manager.\n" +
                              Bar(50));
    EXPECT_EQ(f.virtualHost.system.stdoutText, "");
}

TEST(ConsoleView, ClearedMessagesShowTheNewLinesInTheResultColour) {
    Console f;
    f.program->operatorMessages.Append("Connect ...");
    f.program->operatorMessages.Append("Erase ...");
    f.view.Refresh();
    f.errors().clear();
    // A result: the box cleared, coloured, and given as many lines as before.
    f.program->operatorMessages.Clear();
    f.program->operatorMessages.fontColour = colours::kRed;
    f.program->operatorMessages.Append("Failure");
    f.program->operatorMessages.Append("Erase ...");
    f.view.Refresh();
    // Both lines are printed in the red colour with a reset after each, including Erase ..., which
    // was shown before the clear.
    EXPECT_EQ(f.errors(), "\x1b[31mFailure\x1b[0m\n\x1b[31mErase ...\x1b[0m\n");
}

TEST(ConsoleView, FinishEndsTheProgressLineWithTheExitCode) {
    Console f;
    f.program->form.progressPosition = 100;
    f.view.Finish(16);
    // The 100% bar is ended with a newline before the exit code line.
    EXPECT_EQ(f.errors(), Bar(100) + "\nExit code: 16\n");
}

// Ctrl+C or a service stop in the middle of a write is answered at once,
// each time, and the close waits for the procedure's end.
TEST(ConsoleView, ACloseRequestDuringAProcedureIsAnsweredAndWaits) {
    Console f;
    f.program->form.progressPosition = 40;
    f.view.Refresh();
    f.errors().clear();
    f.program->procedures.active = true;
    const WindowEvent close{EventKind::CloseRequest, 0, "", 0};
    for (int request = 0; request < 2; ++request) {
        // Each request prints the notice above the bar and redraws the bar, so repeating it does
        // not stack bars.
        DispatchWindowEvent(*f.program, close);
        f.view.Refresh();
    }
    const std::string line = "finishing the update first; stopping now would leave the device unusable\n";
    EXPECT_EQ(f.errors(), kClear + line + Bar(40) + kClear + line + Bar(40));
    EXPECT_FALSE(f.program->form.closed);

    f.errors().clear();
    f.program->procedures.active = false;
    // With no procedure running, the pending close completes on its own and prints nothing.
    CloseWhenPending(*f.program);
    f.view.Refresh();
    EXPECT_TRUE(f.program->form.closed);
    EXPECT_EQ(f.errors(), "") << "a close outside a procedure needs no answer";
}

TEST(RunWithConsoleView, ShowsTheRunUnlessTheWindowIsHidden) {
    {
        ProgramFixture f;   // no image beside the program
        // With no image beside the program the run ends with 34; that same code appears as the
        // last stderr line.
        EXPECT_EQ(RunWithConsoleView(f.virtualHost.host), 34u);
        const std::string& errors = f.virtualHost.system.stderrText;
        EXPECT_EQ(errors.rfind("Initialization ...\n", 0), 0u);
        EXPECT_NE(errors.find("Can not find update file."), std::string::npos);
        // The search for a newline starts before the final one, so the substring is exactly the
        // last line.
        EXPECT_EQ(errors.substr(errors.rfind('\n', errors.size() - 2) + 1), "Exit code: 34\n");
        EXPECT_EQ(f.virtualHost.system.stdoutText, "");
    }
    {
        ProgramFixture f({"/S"});
        EXPECT_EQ(RunWithConsoleView(f.virtualHost.host), 34u);
        // /S hides the window, and the console view then writes nothing, while the exit code stays
        // 34.
        EXPECT_EQ(f.virtualHost.system.stderrText, "");
    }
}

}  // namespace
}  // namespace nuv
