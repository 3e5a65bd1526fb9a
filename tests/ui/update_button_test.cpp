/*
 * Tests the update-button way, which PELMORA_UPDATEBUTTON turns on, here with same-version updates
 * refused. After the start-up run finds an older device, the window widens, lists the steps and
 * both versions, and waits. Only a Button5 click with a key held down starts the update machine on
 * kTimer1. A device already in flash mode skips the wait, and a hidden window (/S) ends with its
 * own exit code instead of waiting. Events are scheduled on the virtual loop and dispatched as the
 * entry does, so keys and clicks go through DispatchWindowEvent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/sequencer_rig.h"

namespace nuv {
namespace {

using testing::DeviceWithVersion;
using testing::FirmwareImage;
using testing::LogText;
using testing::SequencerRig;

constexpr const char* kSameVersionButton = "[OPTION]\nPELMORA_UPDATEBUTTON=1\n[CHECKVERSION]\nDONOTUPDATETHESAMEVERSION=1\n";
constexpr const char* kNoDevice =
    "Do not find the device, please close the update APP and plug-in the device to try again.";

// Builds a key event with a fixed key code; the test sends its KeyDown before the clicks, so the
// key is held when Button5 is tapped.
WindowEvent Key(EventKind kind) {
    WindowEvent event;
    event.kind = kind;
    event.keyCode = 17;
    return event;
}

// Only the component name is set; dispatch routes the click by that name.
WindowEvent ClickOn(const char* component) {
    WindowEvent event;
    event.kind = EventKind::Click;
    event.component = component;
    return event;
}

TEST(UpdateButtonWay, WaitsForCtrlAndUpdateWithTheVersionsShown) {
    SequencerRig r;
    r.Config(kSameVersionButton);
    r.Image("a.bin", FirmwareImage("ABC1.10"));
    r.hub.AddDevice(DeviceWithVersion("ABC1.05"));
    r.StartAndRunSequencer();

    EXPECT_EQ(r.program.form.outerWidth, 840);
    EXPECT_EQ(r.messages(), (std::vector<std::string>{
                                "Instructions:", "Step 1: ", "Close any other applications that are running.",
                                "Step 2: ", "Keep power adapter connecting with Tablet PC.", "Step 3: ",
                                "Press and hold CTRL key on the keyboard and tap Update button on the screen.", "",
                                "New Firmware Version: ABC1.10\n"}));
    EXPECT_EQ(r.program.form.Label2.caption, "Current firmware version: ABC1.05");
    EXPECT_TRUE(r.program.form.Button5.enabled);
    EXPECT_TRUE(r.program.form.Button6.enabled);
    EXPECT_EQ(r.program.exitCode, exit_codes::kEndedBeforeResult);

    // A tap without CTRL does nothing; with CTRL held the update machine starts once.
    r.loop().ScheduleInput(r.now() + 5000, ClickOn("Button5"));
    // Ten thousand ticks pass after the lone click without the update timer starting.
    r.RunUntil(r.now() + 10000);
    EXPECT_FALSE(r.Running(kTimer1));
    EXPECT_FALSE(r.program.form.closed) << "a shown window waits for the operator";
    r.loop().ScheduleInput(r.now() + 10, Key(EventKind::KeyDown));
    r.loop().ScheduleInput(r.now() + 20, ClickOn("Button5"));
    r.loop().ScheduleInput(r.now() + 30, ClickOn("Button5"));
    r.RunUntil(r.now() + 40);
    EXPECT_TRUE(r.Running(kTimer1));
    EXPECT_TRUE(r.Running(kTimer5));
    EXPECT_FALSE(r.program.form.Button5.visible);
    EXPECT_FALSE(r.program.form.Button6.enabled);
    // The version line is cleared once the update starts.
    EXPECT_EQ(r.program.form.Label2.caption, "");
    EXPECT_EQ(r.program.autoState, AutoState::EnterFlashMode);
}

// The application-mode connection fell through to flash mode: nothing is
// compared and the update starts without the operator.
TEST(UpdateButtonWay, DeviceInFlashModeIsUpdatedAtOnce) {
    SequencerRig r;
    r.Config(kSameVersionButton);
    r.Image("a.bin", FirmwareImage("ABC1.10"));
    // The device holds the image's own version, but in flash mode no comparison is made, so the
    // refusal of same versions does not apply.
    r.hub.AddDevice(DeviceWithVersion("ABC1.10", sim::Family::Default, sim::HubMode::Flash));
    r.StartAndRunSequencer();
    EXPECT_TRUE(r.Running(kTimer1));
    EXPECT_FALSE(r.program.form.Button5.visible);
    // ctrlHeld still 0 shows that no key press was needed.
    EXPECT_EQ(r.program.ctrlHeld, 0);
    EXPECT_EQ(r.program.exitCode, exit_codes::kEndedBeforeResult);
}

// Hidden, nobody can confirm: the run ends with a code of its own instead of
// waiting for ever or reporting success.
TEST(UpdateButtonWay, EndsUnderSilentSwitchAndWaitsWhenShown) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        bool device;
        uint8_t exitCode;
        bool closed;
        std::string log;
    } cases[] = {
        {"shown, no device", {}, false, exit_codes::kEndedBeforeResult, false, "(none)"},
        {"hidden, no device", {"/S"}, false, 1, true, LogText({kNoDevice})},
        {"hidden, device waits for confirmation", {"/S"}, true, 38, true,
         LogText({"The update waits for the operator's confirmation (CTRL and Update), which a hidden window "
                  "(/S) cannot get."})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SequencerRig r(c.args);
        r.Config(kSameVersionButton);
        r.Image("a.bin", FirmwareImage("ABC1.10"));
        if (c.device) r.hub.AddDevice(DeviceWithVersion("ABC1.05"));
        r.StartAndRunSequencer();
        // Sixty thousand ticks give a waiting run ample time, and a shown window must still be
        // open after them.
        r.RunUntil(r.now() + 60000);
        EXPECT_EQ(r.program.exitCode, c.exitCode);
        EXPECT_EQ(r.program.form.closed, c.closed);
        EXPECT_EQ(r.LastResultLog(), c.log);
        // With a device the image may stay armed while the run waits, so only the no-device cases
        // require an empty stream.
        EXPECT_TRUE(r.program.imageStream.bytes.empty() || c.device);
        // Without a device the window still takes the wide button layout, but Button5 stays
        // disabled while Button6 is enabled.
        if (!c.device) {
            EXPECT_EQ(r.program.form.outerWidth, 840);
            EXPECT_TRUE(r.program.form.Button6.enabled);
            EXPECT_FALSE(r.program.form.Button5.enabled);
        }
    }
}

}  // namespace
}  // namespace nuv
