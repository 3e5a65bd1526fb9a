/*
 * Tests for the window's manual buttons and close handler, each run on a fresh SequencerRig with a
 * simulated hub, virtual clock and event loop. A test sets settings and form state, then either
 * calls a click handler directly or schedules input events on the loop and runs it. It then checks
 * timers, operator messages, trace lines, rescans and open handles. FakeProcedures records each
 * firmware update that is started and can run a callback while one is in progress.
 * ConnectApplication runs before Button2Click and Button6Click so they start from an
 * application-mode session.
 */
#include "ui/manual_controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "device/wait_helper.h"
#include "ui/device_steps.h"
#include "ui/form_create.h"
#include "ui/procedure_fakes.h"
#include "ui/sequencer_rig.h"
#include "ui/window_control.h"

namespace nuv {
namespace {

using testing::DeviceWithVersion;
using testing::FakeProcedures;
using testing::FirmwareImage;
using testing::SequencerRig;

// Builds a WindowEvent of the given kind; component names the control and is left empty for events
// such as CloseRequest that name none.
WindowEvent Input(EventKind kind, const char* component = "") {
    WindowEvent event;
    event.kind = kind;
    event.component = component;
    return event;
}

// "Enter Flash Mode" ends with Timer1 running whatever happened, and removes
// and rescans only for a boot ID that does not begin with "USB".
TEST(Button2Click, SwitchesToFlashModeAndAlwaysRestartsTimer1) {
    // Only the HID boot ID with RemoveRescan 1 and a device present rescans, once; a "USB" prefix
    // or RemoveRescan 0 gives zero rescans, and so does no device.
    const struct {
        const char* bootId;
        int32_t removeRescan;
        bool device;
        uint32_t rescans;
    } cases[] = {
        {"USB\\VID_1EE9&PID_51DB", 1, true, 0},
        {"HID\\VID_1EE9&PID_51DB", 1, true, 1},
        {"HID\\VID_1EE9&PID_51DB", 0, true, 0},
        {"USB\\VID_1EE9&PID_51DB", 1, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bootId) + (c.device ? "" : ", no device"));
        SequencerRig r;
        Program& p = r.program;
        p.settings.BootHWid = c.bootId;
        p.settings.RemoveRescan = c.removeRescan;
        p.imageStream.bytes = FirmwareImage("ABC1.10");
        if (c.device) r.hub.AddDevice(DeviceWithVersion("ABC1.05"));
        // Without a device nothing is found in flash mode, so Button3 stays disabled while Timer1
        // still runs.
        ConnectApplication(p);
        const uint32_t start = r.now();
        Button2Click(p);
        EXPECT_TRUE(r.Running(kTimer1));
        EXPECT_EQ(r.hub.Rescans(), c.rescans);
        EXPECT_EQ(p.form.Button3.enabled, c.device) << "found again in flash mode";
        // The failure text splits the wait into 1000 ms after the request and then MSEC; the test
        // requires only that the whole takes at least 3000 virtual ms.
        EXPECT_GE(r.now() - start, 3000u) << "1000 ms after the request, then MSEC";
        EXPECT_NE(std::find(r.messages().begin(), r.messages().end(), "Enter Flash Mode."), r.messages().end());
    }
}

TEST(Button3Click, RunsTheFirmwareUpdateOnlyWithAnImage) {
    SequencerRig r;
    FakeProcedures fakes(r.program);
    // Cleared so that the click without an image must leave exactly the one prompt.
    r.messages().clear();
    Button3Click(r.program);
    EXPECT_EQ(r.messages(), std::vector<std::string>{"Please Load file first!"});
    EXPECT_TRUE(fakes.firmwareUpdates.empty());
    r.program.imageStream.bytes = FirmwareImage("ABC1.10");
    Button3Click(r.program);
    EXPECT_EQ(fakes.firmwareUpdates.size(), 1u);
    EXPECT_EQ(r.messages().back(), "Exit Flash Mode.");
}

// The close handler: the closing handshake with a connected device and every
// handle closed, a 500 ms pause, and the keep-awake request ended.
TEST(FormClose, HandsTheDeviceBackAndEndsKeepAwake) {
    for (const bool device : {true, false}) {
        SCOPED_TRACE(device ? "connected" : "no device");
        SequencerRig r;
        if (device) r.hub.AddDevice(DeviceWithVersion("ABC1.05"));
        ConnectApplication(r.program);
        // Cleared after connecting, so front() is the first line the close handler writes.
        r.trace().clear();
        const uint32_t start = r.now();
        Button6Click(r.program);
        EXPECT_TRUE(r.program.form.closed);
        EXPECT_TRUE(r.loop().Ended());
        EXPECT_GE(r.now() - start, 500u);
        EXPECT_EQ(r.trace().front(), "Mode:0");
        // The handshake line appears exactly once with a device and never without one.
        const bool handshake = std::count(r.trace().begin(), r.trace().end(), "NUVReportID=90") == 1;
        EXPECT_EQ(handshake, device);
        EXPECT_EQ(r.hub.OpenHandles(), 0u);
        // executionStates holds every keep-awake call made, so a single kKeepAwakeEnd shows that
        // closing made only that call.
        EXPECT_EQ(r.sim.virtualHost.system.executionStates, std::vector<uint32_t>{kKeepAwakeEnd});
    }
}

// While a procedure runs, ticks and clicks that would start work do nothing,
// and a close waits for the procedure's end.
TEST(OneProcedureAtATime, StartsWaitAndACloseWaitsForTheEnd) {
    SequencerRig r;
    FakeProcedures fakes(r.program);
    r.program.imageStream.bytes = FirmwareImage("ABC1.10");
    r.program.form.Button6.enabled = true;
    bool closedDuring = true;
    // Runs inside the update: it enables Timer3 and Timer4, schedules a Button6 click at +100 ms
    // and a close request at +200 ms, then waits 3000 ms with events dispatched, so all of them
    // arrive while the procedure is active. closedDuring starts true, so a callback that never
    // runs fails the check below.
    fakes.during = [&](ProcedureContext& context) {
        SetTimerEnabled(r.program, kTimer3, true);
        SetTimerEnabled(r.program, kTimer4, true);
        r.loop().ScheduleInput(r.now() + 100, Input(EventKind::Click, "Button6"));
        r.loop().ScheduleInput(r.now() + 200, Input(EventKind::CloseRequest));
        WaitWithEvents(context.session, 3000);
        closedDuring = r.program.form.closed;
    };
    r.program.form.GroupBox3.visible = true;
    r.program.form.Button3.enabled = true;
    r.messages().clear();
    // The click goes through the loop, so the procedure starts from event dispatch; 10000 ms
    // covers the 3000 ms wait and the deferred close.
    r.loop().ScheduleInput(r.now() + 10, Input(EventKind::Click, "Button3"));
    r.RunUntil(r.now() + 10000);

    EXPECT_EQ(fakes.firmwareUpdates.size(), 1u);
    EXPECT_FALSE(closedDuring);
    EXPECT_EQ(r.messages(), std::vector<std::string>{"Exit Flash Mode."}) << "no State: line, no start-up run";
    EXPECT_TRUE(r.program.form.closed) << "closed once the procedure had ended";
}

TEST(Button5Click, StartsTheUpdateOnlyWithCtrlHeld) {
    for (const int32_t ctrl : {0, 1}) {
        SequencerRig r;
        // With ctrl 1 the click starts Timer1 and Timer5, hides Button5 and clears Label2; with 0
        // it leaves all four as they were set.
        r.program.ctrlHeld = ctrl;
        r.program.form.Button5.enabled = true;
        r.program.form.Label2.caption = "Current firmware version: ABC1.05";
        Button5Click(r.program);
        EXPECT_EQ(r.Running(kTimer1), ctrl == 1);
        EXPECT_EQ(r.Running(kTimer5), ctrl == 1);
        EXPECT_EQ(r.program.form.Button5.visible, ctrl == 0);
        EXPECT_EQ(r.program.form.Label2.caption.empty(), ctrl == 1);
    }
}

}  // namespace
}  // namespace nuv
