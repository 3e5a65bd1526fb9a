/*
 * Checks the values a freshly built Program starts with, and that a ProcedureContext points at the
 * program's own frame, session and image stream while reaching the window only through its
 * WindowPort. The first two tests use ProgramFixture's virtual host. The last uses SimProgram, so
 * a simulated hub answers the connection attempt. Each test builds its own fixture, so nothing
 * carries over between them.
 */
#include "ui/program.h"

#include <gtest/gtest.h>

#include "protocol/device_modes.h"
#include "sim/sim_program_fixture.h"
#include "ui/event_dispatch.h"
#include "ui/form_keys.h"
#include "ui/program_fixture.h"

namespace nuv {
namespace {

using testing::ProgramFixture;

TEST(Program, StartsWithTheProcessWideValuesOfAFreshProcess) {
    ProgramFixture f;
    const Program& p = *f.program;
    // A fresh program holds kEndedBeforeResult, so a run that stops before any outcome is told
    // apart from one that reported a code.
    EXPECT_EQ(p.exitCode, exit_codes::kEndedBeforeResult);
    EXPECT_EQ(p.session.connectionState, ConnectionState::NeverConnected);
    EXPECT_EQ(p.autoState, AutoState::StartSearch);
    EXPECT_EQ(p.stateCount, 0);
    EXPECT_EQ(p.ctrlHeld, 0);
    EXPECT_EQ(p.projectIndex, -1) << "no project name found yet";
    EXPECT_EQ(p.operatorMessages.lines, std::vector<std::string>{"Initialization ..."});
    EXPECT_TRUE(p.diagnosticTrace.lines.empty());
}

// A procedure reaches the program's own state, and the window only through the port.
TEST(ProcedureContext, ReachesTheProgramsStateAndTheWindowThroughThePort) {
    ProgramFixture f;
    Program& p = *f.program;
    Form1& form = p.form;
    const ProcedureContext& context = p.procedures;
    // The frame is the Program itself seen through its Frame base, so whatever a procedure writes
    // through context.frame lands in the program.
    EXPECT_EQ(&context.frame, static_cast<Frame*>(&p));
    EXPECT_EQ(&context.session, &p.session);
    EXPECT_EQ(&context.image, &p.imageStream);

    // The port works on the same Form1 the program owns, so each port call's effect is read back
    // from the form's fields.
    WindowPort& window = context.window;
    window.SetProgress(40);
    EXPECT_EQ(form.progressPosition, 40);
    form.systemMenu = false;
    window.GiveBackSystemMenu();
    EXPECT_TRUE(form.systemMenu);
    form.Image3.visible = true;
    window.ShowFinishedPicture();
    EXPECT_FALSE(form.Image3.visible);
    EXPECT_TRUE(form.Image4.visible);
    window.SetVersionLine("Current firmware version: 1.07");
    EXPECT_EQ(form.Label2.caption, "Current firmware version: 1.07");
    window.ShowConnection(ConnectOutcome::FlashMode);
    EXPECT_TRUE(form.Button3.enabled);
    window.StartAlarmBlink();
    // Alarm blinking runs on kTimer2 of the virtual loop; the close below must stop it again.
    EXPECT_TRUE(f.virtualHost.loop.TimerRunning(kTimer2));

    // Without a dispatcher the pumped key would reach nothing; this one routes it into the
    // program, whose ctrlHeld then reads 1.
    f.virtualHost.loop.SetDispatcher([&](const WindowEvent& e) { DispatchWindowEvent(p, e); });
    f.virtualHost.loop.ScheduleInput(0, {EventKind::KeyDown, 0, "", kCtrlKey});
    window.PumpEvents();
    EXPECT_EQ(p.ctrlHeld, 1);
    // Closing the main window also ends the loop and stops the alarm timer started above.
    window.CloseMainWindow();
    EXPECT_TRUE(form.closed);
    EXPECT_TRUE(f.virtualHost.loop.Ended());
    EXPECT_FALSE(f.virtualHost.loop.TimerRunning(kTimer2));
}

// The way a procedure reconnects: through the context's session to the
// device, then the outcome on the step buttons through the port.
TEST(ProcedureContext, ConnectionThroughTheSessionShowsOnTheStepButtons) {
    testing::SimProgram f;
    // The hub starts in flash mode, so the application-mode connect falls through to flash: the
    // session records Flash and only Button3 is enabled.
    f.hub.AddDevice(sim::DefaultHubConfig(sim::Family::Default, sim::HubMode::Flash));
    ProcedureContext& context = f.program.procedures;
    // The flash step is allowed first so that the flash outcome can enable its button.
    f.program.allowedSteps.enterFlashMode = true;

    context.window.ShowConnection(ConnectApplicationMode(context.session));

    EXPECT_EQ(f.program.session.connectionState, ConnectionState::Flash);
    EXPECT_FALSE(f.program.form.Button2.enabled);
    EXPECT_TRUE(f.program.form.Button3.enabled);
    EXPECT_EQ(f.trace().front(), "Mode:1");
}

}  // namespace
}  // namespace nuv
