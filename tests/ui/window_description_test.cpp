// The window as the host's view is told to show it, and what the program
// asks of a view that is on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "program_fixture.h"
#include "recording_view.h"
#include "ui/error_display.h"
#include "ui/form_create.h"
#include "ui/layouts.h"
#include "ui/window_description.h"

namespace nuv {
namespace {

using testing::ProgramFixture;
using testing::RecordingView;

// Searches the description's controls in order and returns the first whose name matches; throwing
// for a missing name makes the test fail with that name in the message instead of reading a
// control that is not there.
const ViewControl& Control(const WindowDescription& window, const std::string& name) {
    for (const ViewControl& control : window.controls)
        if (control.name == name) return control;
    throw std::runtime_error("no control " + name);
}

// Describes the compact layout FormCreate sets up, then the wide layout with the system menu. Here
// the compact client width is expected to equal 520 as given, while the compact height has
// kFrameHeight taken off and the wide width has kFrameWidth taken off.
TEST(WindowDescription, ClientAreaAndTitleBarFollowTheLayouts) {
    ProgramFixture fixture;
    Program& program = *fixture.program;
    FormCreate(program);
    WindowDescription compact = DescribeWindow(program);
    EXPECT_EQ(compact.caption, "NUVDravFlasher v2.7.5");
    EXPECT_EQ(compact.clientWidth, 520);
    EXPECT_EQ(compact.clientHeight, 250 - kFrameHeight);
    EXPECT_FALSE(compact.systemMenu);
    EXPECT_TRUE(Control(compact, "Image2").visible);
    EXPECT_FALSE(Control(compact, "GroupBox1").visible);

    // compact is the value returned earlier, so the checks below see a second call of
    // DescribeWindow reading the changed layout and menu.
    SetWideLayout(program);
    SetSystemMenu(program, true);
    const WindowDescription wide = DescribeWindow(program);
    EXPECT_EQ(wide.clientWidth, 840 - kFrameWidth);
    EXPECT_TRUE(wide.systemMenu);
    // Containers come before what they hold, so a view can place children inside them.
    std::vector<std::string> seen;
    // Each control with a parent fails here, reporting its own name, unless that parent's name was
    // already pushed into seen by an earlier control.
    for (const ViewControl& control : wide.controls) {
        if (!control.parent.empty()) {
            EXPECT_NE(std::find(seen.begin(), seen.end(), control.parent), seen.end()) << control.name;
        }
        seen.push_back(control.name);
    }
}

TEST(WindowDescription, MemosShowTheLogsInTheirStyle) {
    ProgramFixture fixture;
    Program& program = *fixture.program;
    // Clearing first leaves "Pass" as the only line, so the whole list can be compared; the trace
    // is not cleared, so only its last line is checked.
    program.operatorMessages.Clear();
    program.operatorMessages.Append("Pass");
    program.operatorMessages.fontSizePt = 25;
    program.operatorMessages.fontColour = colours::kGreen;
    program.diagnosticTrace.Append("trace line");
    program.form.progressPosition = 42;
    const WindowDescription window = DescribeWindow(program);

    const ViewControl& memo1 = Control(window, "Memo1");
    ASSERT_NE(memo1.lines, nullptr);
    EXPECT_EQ(*memo1.lines, std::vector<std::string>{"Pass"});
    EXPECT_EQ(memo1.fontHeight, 33);   // 25 points at 96 dots per inch
    EXPECT_TRUE(memo1.bold);
    // colours::kGreen is expected to reach the view as red 0, green 128, blue 0.
    EXPECT_EQ(memo1.textColour, (ViewColour{0, 128, 0}));
    const ViewControl& memo2 = Control(window, "Memo2");
    ASSERT_NE(memo2.lines, nullptr);
    EXPECT_EQ(memo2.lines->back(), "trace line");
    EXPECT_TRUE(memo2.scrollBar);
    EXPECT_EQ(Control(window, "ProgressBar1").position, 42);

    // Label1 is expected to be opaque and in Arial, the images to keep their own fit modes and
    // Button5 to be bold.
    EXPECT_TRUE(Control(window, "Label1").opaque);
    EXPECT_EQ(Control(window, "Label1").fontFace, "Arial");
    EXPECT_FALSE(Control(window, "Label1_ErrorMsg").opaque);   // shows the blinking panel behind it
    EXPECT_EQ(Control(window, "Image8").fit, PictureFit::ScaleDown);
    EXPECT_EQ(Control(window, "Image6").fit, PictureFit::Centre);
    EXPECT_TRUE(Control(window, "Button5").bold);
}

// Each case builds its own fixture and recording view, so no error box or trace line carries over
// from one case to the next.
TEST(WindowDescription, ErrorsWaitForTheOperatorUnlessTheWindowIsHidden) {
    struct Case {
        bool formShown;
        bool onScreen;
        bool boxShown;
    };
    // Before the window is on screen (an error in FormCreate) the box has no owner, but is shown.
    for (const Case& c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, true}}) {
        ProgramFixture fixture;
        Program& program = *fixture.program;
        RecordingView view;
        view.onScreen = c.onScreen;
        // The view is handed to the host before AttachWindowView, which is where the program is
        // expected to pick it up.
        fixture.virtualHost.host.window = &view;
        program.form.shown = c.formShown;
        AttachWindowView(program);
        ShowError(program, "'x' is not a valid integer value");
        EXPECT_EQ(view.errors.size(), c.boxShown ? 1u : 0u);
        // Standard error and the trace get it in every case.
        EXPECT_EQ(fixture.virtualHost.system.stderrText, "'x' is not a valid integer value\n");
        EXPECT_EQ(program.diagnosticTrace.lines.back(), "'x' is not a valid integer value");
    }
}

// describe is read after the caption changes, so it must build the description from the program
// each time it is called rather than from what it held at attach time.
TEST(WindowDescription, AttachedViewDescribesTheLiveModelAndRunsTheOpenDialog) {
    ProgramFixture fixture;
    Program& program = *fixture.program;
    RecordingView view;
    fixture.virtualHost.host.window = &view;
    AttachWindowView(program);
    ASSERT_TRUE(view.describe);
    program.form.Label2.caption = "FW Ver : 1.02";
    EXPECT_EQ(Control(view.describe(), "Label2").text, "FW Ver : 1.02");
    ASSERT_TRUE(program.form.runOpenDialog);
    // The dialog call goes through to the recording view, which keeps the filter text and answers
    // with its fixed path.
    EXPECT_EQ(program.form.runOpenDialog("[*.bin]|*.bin|*.*|*.*"), "C:\\images\\fw.bin");
    EXPECT_EQ(view.filters, std::vector<std::string>{"[*.bin]|*.bin|*.*|*.*"});
}

}  // namespace
}  // namespace nuv
