// The closing sequence, the hand-back, and one procedure at a time.
#include "procedures/procedure_completion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "procedures/firmware_images.h"
#include "procedures/firmware_update.h"
#include "procedures/load_code_flow.h"
#include "procedures/parameter_update.h"

namespace nuv {
namespace {

using testing::Bytes;
using testing::DefaultFamilyRun;
using testing::FirmwareImage;
using Lines = std::vector<std::string>;

// One call of ProcedureEpilogue: whether the result was verified, which procedure is closing,
// optional setting changes, and the expected log, exit code, window closes, version record and
// finished picture.
struct EpilogueCase {
    const char* name;
    bool verified;
    ClosingProcedure procedure;
    std::function<void(Frame&)> settings;
    Lines log;
    uint8_t exitCode;
    int closes;
    bool record;
    bool finishedPicture;
};

// The new and old OEM versions that the firmware-update log lines and the FWVer record are taken
// from.
const OemVersions kVersions{"OEM-NEW", "OEM-OLD", true, {}};

// The second case shows that DefaultPatchUsed leaves the old version out of the "Old OEM Version:
// " line.
const EpilogueCase kEpilogues[] = {
    {"firmware update verified", true, ClosingProcedure::FirmwareUpdate, {},
     {"New OEM Version: OEM-NEW\n", "Old OEM Version: OEM-OLD\n", "Success"}, 0, 1, true, true},
    {"image folder chosen by default", true, ClosingProcedure::FirmwareUpdate,
     [](Frame& f) { f.runtime.DefaultPatchUsed = 1; },
     {"New OEM Version: OEM-NEW\n", "Old OEM Version: ", "Success"}, 0, 1, true, true},
    {"load-code flow verified, trace shown, stays open", true, ClosingProcedure::LoadCodeFlow,
     [](Frame& f) {
         // ShowTrace with CloseOnPass 0 keeps the window open after a verified load-code flow,
         // which writes no version record and shows no picture.
         f.settings.ShowTrace = 1;
         f.runtime.CloseOnPass = 0;
     },
     {"Success"}, 0, 0, false, false},
    {"failed, stays open", false, ClosingProcedure::FirmwareUpdate, {}, {"Failure"}, 16, 0, false, false},
    {"failed, closes", false, ClosingProcedure::LoadCodeFlow, [](Frame& f) { f.runtime.CloseOnFail = 1; },
     {"Failure"}, 16, 1, false, false},
};

TEST(ProcedureEpilogue, ShowsLogsAndClosesAsConfigured) {
    for (const EpilogueCase& c : kEpilogues) {
        SCOPED_TRACE(c.name);
        testing::ProcedureRig rig(sim::DefaultHubConfig(sim::Family::Default, sim::HubMode::Flash));
        // 99 and the earlier line show that the epilogue sets the exit code itself and replaces
        // the messages that were there before.
        rig.frame.exitCode = 99;
        rig.frame.operatorMessages.Append("earlier line");
        // With MSEC 600, a verified result waits MSEC / 2 = 300 ms and ends on the first tick past
        // it, 301 ticks in all; a failure does not wait.
        rig.frame.settings.DelayMs = 600;
        if (c.settings) c.settings(rig.frame);
        const uint32_t start = rig.now();

        ProcedureEpilogue(rig.context, c.verified, c.procedure, kVersions);

        EXPECT_EQ(rig.now() - start, c.verified ? 301u : 0u) << "a verified result is shown for MSEC / 2, to its first tick past";

        EXPECT_TRUE(rig.window.systemMenu);
        EXPECT_EQ(rig.ResultLog(), c.log);
        EXPECT_EQ(rig.frame.exitCode, c.exitCode);
        EXPECT_EQ(rig.window.closes, c.closes);
        // Only a verified firmware update writes the FWVer record.
        EXPECT_EQ(rig.records().count("SOFTWARE\\NUV\\DRAV\\FWVer"), c.record ? 1u : 0u);
        EXPECT_EQ(rig.window.finishedPicture, c.finishedPicture);
        // The closing text is 16 pt in every case, green when verified and red otherwise.
        EXPECT_EQ(rig.frame.operatorMessages.fontSizePt, 16);
        EXPECT_EQ(rig.frame.operatorMessages.fontColour, c.verified ? colours::kGreen : colours::kRed);
        const bool versionShown = c.verified && c.procedure == ClosingProcedure::FirmwareUpdate;
        EXPECT_EQ(rig.window.versionLine, versionShown ? "Current firmware version: OEM-NEW" : "");
        EXPECT_EQ(rig.messages(), (c.verified ? Lines{"Instructions:", "Waiting a few seconds..."} : Lines{"Failure"}));
    }
}

TEST(ReturnToApplication, RemovesTheConfiguredNodesRescansAndReconnects) {
    for (bool extraId : {false, true}) {
        SCOPED_TRACE(extraId ? "one extra hardware ID" : "no extra hardware IDs");
        testing::ProcedureRig rig(sim::DefaultHubConfig(sim::Family::Default, sim::HubMode::Flash));
        rig.ConnectFlash({});
        // An extra hardware ID adds one more removal pass, so the device set is built twice
        // instead of once.
        if (extraId) rig.frame.settings.ExtraHWids[2] = "USB\\VID_1EE9&PID_5151";
        const uint32_t setsBefore = rig.rig.hub.DeviceSetBuilds();

        ReturnToApplication(rig.context);

        EXPECT_EQ(rig.Opcodes().front(), wire::kFinishFlash);
        EXPECT_EQ(rig.rig.hub.DeviceSetBuilds() - setsBefore, extraId ? 2u : 1u);   // one removal pass per ID
        EXPECT_EQ(rig.rig.hub.Rescans(), 1u);
        EXPECT_EQ(rig.session.connectionState, ConnectionState::Application);
        // The two outcomes the hand-back reports to the window, in the order it reports them.
        EXPECT_EQ(rig.window.connections,
                  (std::vector<ConnectOutcome>{ConnectOutcome::NotConnected, ConnectOutcome::SizeRejected}));
    }
}

// The hand-back pauses for the device to leave and come back: 1000 ms after
// the finishing request when the nodes are removed and rescanned, MSEC after
// the disconnection, and MSEC / 2 after the removal and after the rescan;
// REMOVERESCAN 0 leaves out the removal and its pauses. Each pause ends at
// the first tick past it.
TEST(ReturnToApplication, PausesForTheDeviceAsConfigured) {
    // msecShare is how many times MSEC enters the pauses: with removal, MSEC after the
    // disconnection plus MSEC / 2 after the removal and again after the rescan, which is 2;
    // without removal, only MSEC, which is 1.
    const struct {
        int32_t removeRescan;
        uint32_t msecShare;   // how much longer the hand-back takes per ms of MSEC
        uint32_t rescans;
    } cases[] = {{1, 2, 1}, {0, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removeRescan);
        std::vector<uint32_t> durations;
        // Two MSEC values that differ by 600, so the difference in duration comes only from the
        // pauses that scale with MSEC.
        for (int32_t delayMs : {1200, 1800}) {
            testing::ProcedureRig rig(sim::DefaultHubConfig(sim::Family::Default, sim::HubMode::Flash));
            rig.ConnectFlash({});
            rig.frame.settings.RemoveRescan = c.removeRescan;
            rig.frame.settings.DelayMs = delayMs;
            const uint32_t start = rig.now();

            ReturnToApplication(rig.context);

            durations.push_back(rig.now() - start);
            const auto sets = rig.rig.hub.traffic().Successful(sim::Direction::Set);
            ASSERT_FALSE(sets.empty());
            EXPECT_EQ(sets[0].payload(0), wire::kFinishFlash);
            // Exactly two requests are taken: the finishing request and the one that connects to
            // the application firmware.
            ASSERT_EQ(sets.size(), 2u);
            // For MSEC 1200 with removal: 1001 ticks after finishing, plus two waits of 601 ticks,
            // which is 2203. Adding MSEC + 1 = 1201 requires at least 3404 ticks between the two
            // requests.
            const uint32_t removal = c.removeRescan != 0 ? 1001 + 2 * (delayMs / 2 + 1) : 0;
            EXPECT_GE(sets[1].tick - sets[0].tick, removal + delayMs + 1) << "the application connection after every pause";
            EXPECT_EQ(rig.rig.hub.Rescans(), c.rescans);
            EXPECT_EQ(rig.session.connectionState, ConnectionState::Application);
        }
        // 1800 − 1200 = 600 ms more MSEC makes the run 1200 ticks longer with removal and 600
        // ticks longer without it.
        EXPECT_EQ(durations[1] - durations[0], 600 * c.msecShare);   // the pauses alone grew
    }
}

// The flash was verified before the hand-back: a device that does not come
// back does not turn the run into a failure.
TEST(ReturnToApplication, ADeviceThatDoesNotComeBackStillEndsInSuccess) {
    const Bytes image = FirmwareImage(129024);
    // noReturn makes the device stay away after the hand-back, so the session ends not connected.
    DefaultFamilyRun run(image, [](sim::HubConfig& h) { h.faults.noReturn = true; });

    FirmwareUpdate(run.context);

    EXPECT_EQ(run.frame.exitCode, 0);
    EXPECT_EQ(run.session.connectionState, ConnectionState::NotConnected);
    EXPECT_EQ(run.trace().back(),
              "The device did not come back in its application firmware; the update was verified before.");
}

// The procedures handle window events mid-run; a click or tick that starts
// another procedure then does nothing at all.
TEST(ProcedureRun, ASecondStartWhileOneRunsDoesNothing) {
    const Bytes image = FirmwareImage(129024);
    DefaultFamilyRun run(image);
    bool tried = false;
    // The hook runs once, at the first progress update, while FirmwareUpdate is still running,
    // just as a pumped click or tick would.
    run.window.onProgress = [&] {
        if (tried) return;
        tried = true;
        EXPECT_TRUE(run.context.active);
        const size_t reports = run.rig.hub.traffic().Entries().size();
        const Lines lines = run.messages();
        const uint8_t exitCode = run.frame.exitCode;
        // Each of the three procedures must return without traffic, messages or a change to the
        // exit code while another procedure is active.
        FirmwareUpdate(run.context);
        LoadCodeFlow(run.context);
        ParameterUpdate(run.context);
        EXPECT_EQ(run.rig.hub.traffic().Entries().size(), reports);
        EXPECT_EQ(run.messages(), lines);
        EXPECT_EQ(run.frame.exitCode, exitCode);
        EXPECT_TRUE(run.context.active);
        // Only the running procedure has held the session end so far; the nested calls add no
        // hold.
        EXPECT_EQ(run.window.sessionEndHolds, std::vector<bool>{true}) << "held once, by the running procedure";
    };

    FirmwareUpdate(run.context);

    EXPECT_TRUE(tried);
    EXPECT_EQ(run.frame.exitCode, 0);
    EXPECT_FALSE(run.context.active);
    // After the run, the hold is released once and the context is no longer active, so a later
    // procedure can start.
    EXPECT_EQ(run.window.sessionEndHolds, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace nuv
