/*
 * Tests the main form's behaviour: creation from the settings file, the Ctrl flag, the two blink
 * timers, saving the trace on close and the layout changes. Each test builds a fresh
 * ProgramFixture, writes a settings file where needed, calls one handler and checks form fields,
 * the trace, stderr, execution states and the timers on the virtual host.
 */
#include <gtest/gtest.h>

#include "ui/blink_timers.h"
#include "ui/form_close.h"
#include "ui/form_create.h"
#include "ui/form_keys.h"
#include "ui/layouts.h"
#include "ui/program_fixture.h"
#include "ui/window_control.h"

namespace nuv {
namespace {

using testing::ProgramFixture;

TEST(FormCreate, BuildsTheCompactLayout) {
    const struct {
        const char* file;
        bool memo2, image2;
        const char* caption;
    } cases[] = {
        {"", false, true, "NUVDravFlasher v2.7.5"},
        {"[MESSAGE]\nENABLE=0\n", false, true, "NUVDravFlasher v2.7.5"},
        {"[MESSAGE]\nENABLE=1\n[OPTION]\nTITLENAME=Tablet Updater\n", true, false, "Tablet Updater v2.7.5"},
        {"[MESSAGE]\nENABLE=-3\n[OPTION]\nTITLENAME=\n", true, false, " v2.7.5"},
    };
    for (const auto& c : cases) {
        ProgramFixture f;
        f.WriteConfig(c.file);
        FormCreate(*f.program);
        const Form1& form = f.program->form;
        EXPECT_EQ(form.caption, c.caption);
        EXPECT_EQ(form.Memo2.visible, c.memo2) << c.file;
        EXPECT_EQ(form.Image2.visible, c.image2) << c.file;
        EXPECT_FALSE(form.Image3.visible || form.Image4.visible);
        EXPECT_FALSE(form.systemMenu);
        EXPECT_FALSE(form.GroupBox1.visible || form.GroupBox2.visible || form.GroupBox3.visible);
        EXPECT_TRUE(form.GroupBox4.visible);
        EXPECT_EQ(form.outerHeight, 250);
        EXPECT_EQ(form.outerWidth, 526);
        EXPECT_EQ(f.program->operatorMessages.lines, std::vector<std::string>{"Initialization ..."});
        // Creation records exactly one execution state.
        EXPECT_EQ(f.virtualHost.system.executionStates, std::vector<uint32_t>{0x80000043u});
    }
}

TEST(FormCreate, MalformedEnableStopsItAtThatKey) {
    ProgramFixture f;
    f.WriteConfig("[MESSAGE]\nENABLE=yes\n[OPTION]\nTITLENAME=Other\n");
    CreateMainWindow(*f.program);
    const Form1& form = f.program->form;
    // Parsing stops at the bad ENABLE, so TITLENAME is never read: the caption lacks the name and
    // ProgramName keeps its default.
    EXPECT_EQ(form.caption, "v2.7.5");
    EXPECT_EQ(f.program->settings.ProgramName, "NUVDravFlasher");
    // The compact layout is not applied, so the system menu and GroupBox1 stay as created.
    EXPECT_TRUE(form.systemMenu);
    EXPECT_TRUE(form.GroupBox1.visible);
    EXPECT_FALSE(form.Image2.visible);
    EXPECT_EQ(f.program->diagnosticTrace.lines, std::vector<std::string>{"'yes' is not a valid integer value"});
    EXPECT_EQ(f.virtualHost.system.stderrText, "'yes' is not a valid integer value\n");
    EXPECT_EQ(f.virtualHost.system.executionStates, std::vector<uint32_t>{0x80000043u});
    EXPECT_TRUE(f.virtualHost.loop.TimerRunning(kTimer4)) << "the window is still created";
}

TEST(FormKeys, OnlyCtrlChangesTheFlag) {
    ProgramFixture f;
    Program& p = *f.program;
    // 16 is not kCtrlKey, so the flag stays 0; likewise releasing 65 does not clear it.
    FormKeyDown(p, 16);
    EXPECT_EQ(p.ctrlHeld, 0);
    FormKeyDown(p, kCtrlKey);
    EXPECT_EQ(p.ctrlHeld, 1);
    FormKeyUp(p, 65);
    EXPECT_EQ(p.ctrlHeld, 1);
    FormKeyUp(p, kCtrlKey);
    EXPECT_EQ(p.ctrlHeld, 0);
}

TEST(BlinkTimers, AlarmPanelAlternatesFromSkyBlue) {
    ProgramFixture f;
    Form1& form = f.program->form;
    // The first tick shows the panel in cream with a green label; the second switches to sky blue
    // and lime.
    Timer2Timer(*f.program);
    EXPECT_TRUE(form.Panel1.visible && form.Image8.visible);
    EXPECT_EQ(form.Panel1.colour, colours::kCream);
    EXPECT_EQ(form.Label1.colour, colours::kGreen);
    Timer2Timer(*f.program);
    EXPECT_EQ(form.Panel1.colour, colours::kSkyBlue);
    EXPECT_EQ(form.Label1.colour, colours::kLime);
}

TEST(BlinkTimers, WarningPicturesShowRedThenBlue) {
    ProgramFixture f;
    Form1& form = f.program->form;
    // Both pictures start visible; each tick then shows exactly one, red picture Image6 hidden
    // first.
    ASSERT_TRUE(form.Image6.visible && form.Image7.visible);
    Timer5Timer(*f.program);
    EXPECT_FALSE(form.Image6.visible);
    EXPECT_TRUE(form.Image7.visible);
    Timer5Timer(*f.program);
    EXPECT_TRUE(form.Image6.visible);
    EXPECT_FALSE(form.Image7.visible);
}

TEST(FormClose, SavesTheTraceOnlyWhileItIsShown) {
    for (const bool shown : {false, true}) {
        ProgramFixture f;
        f.folder.Write("Mesaage.log", "earlier\r\n");
        f.program->form.Memo2.visible = shown;
        f.program->diagnosticTrace.Append("line");
        CloseMainWindow(*f.program);
        // Closing twice must write the trace once: the log holds a single line.
        CloseMainWindow(*f.program);
        // The file is overwritten, not appended to, when Memo2 is shown; otherwise the earlier
        // content stays.
        EXPECT_EQ(f.folder.Read("Mesaage.log"), shown ? "line\r\n" : "earlier\r\n");
        EXPECT_EQ(f.virtualHost.system.executionStates, std::vector<uint32_t>{0x80000000u});
        EXPECT_TRUE(f.virtualHost.loop.Ended());
    }
}

TEST(Layouts, UpdatingAndFinishedStates) {
    ProgramFixture f;
    Program& p = *f.program;
    Form1& form = p.form;
    SetWideLayout(p);
    // Enabled beforehand so the test can see SetUpdatingLayout disable them.
    form.Button5.enabled = form.Button6.enabled = true;
    SetUpdatingLayout(p);
    EXPECT_EQ(form.outerWidth, 840);
    EXPECT_FALSE(form.Button5.visible || form.Button5.enabled || form.Button6.enabled || form.Image5.visible);
    EXPECT_EQ(std::make_pair(form.Image6.top, form.Image6.height), std::make_pair(32, 145));
    EXPECT_EQ(std::make_pair(form.Image7.top, form.Image7.height), std::make_pair(32, 145));
    // The timer is started first so SetFinishedLayout can be seen stopping it.
    SetTimerEnabled(p, kTimer5, true);
    SetFinishedLayout(p);
    EXPECT_FALSE(f.virtualHost.loop.TimerRunning(kTimer5));
    EXPECT_FALSE(form.Image6.visible || form.Image7.visible);
    EXPECT_TRUE(form.Button6.enabled);
}

TEST(Layouts, StepPicturesOnlyWithTheTraceOff) {
    for (const int32_t showTrace : {0, 1}) {
        ProgramFixture f;
        Form1& form = f.program->form;
        f.program->settings.ShowTrace = showTrace;
        // Image2 starts visible only with the trace off; in both cases ShowStepPicture(3) leaves
        // Image2 and Image3 hidden.
        form.Image2.visible = showTrace == 0;
        ShowStepPicture(*f.program, 3);
        EXPECT_EQ(form.Image4.visible, showTrace == 0);
        EXPECT_FALSE(form.Image2.visible || form.Image3.visible);
    }
}

}  // namespace
}  // namespace nuv
