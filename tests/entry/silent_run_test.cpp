// Runs with "/S" cannot be watched or closed by anyone: each ends by itself
// with a code a deployment script can tell apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/entry.h"
#include "ui/procedure_fakes.h"
#include "ui/sequencer_rig.h"

namespace nuv {
namespace {

using testing::DeviceWithVersion;
using testing::FakeProcedures;
using testing::FirmwareImage;
using testing::SequencerRig;

TEST(SilentRun, EveryRunEndsWithADocumentedCode) {
    const struct {
        const char* name;
        std::string config;
        bool image;
        bool device;
        uint32_t exitCode;
    } cases[] = {
        {"no image", "", false, false, 34},
        {"no device", "", true, false, 1},
        {"updated", "", true, true, 0},
        {"up to date", "[CHECKVERSION]\nDONOTUPDATETHESAMEVERSION=1\n", true, true, 35},
        {"Update button", "[OPTION]\nPELMORA_UPDATEBUTTON=1\n[CHECKVERSION]\nDONOTUPDATETHESAMEVERSION=1\n", true,
         true, 38},
        {"Update button, no device", "[OPTION]\nPELMORA_UPDATEBUTTON=1\n", true, false, 1},
        {"malformed configuration", "[OPTION]\nMAXSTATECUNT=ten\n", true, true, 37},
        {"malformed configuration, RETURNCODETYPE 1", "[OPTION]\nRETURNCODETYPE=1\nMAXSTATECUNT=ten\n", true,
         true, 3},
        {"a wait above its limit", "[DELAY]\nMSEC=3600001\n", true, true, 37},
        {"CLOSEAPP 0 is overridden", "[CLOSEAPP]\nPASS=0\nFAIL=0\n", true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SequencerRig r({"/S"});
        FakeProcedures fakes(r.program);
        r.Config(c.config);
        if (c.image) r.Image("fw.bin", FirmwareImage(c.name == std::string("up to date") ? "ABC1.05" : "ABC1.10"));
        if (c.device) r.hub.AddDevice(DeviceWithVersion("ABC1.05"));
        r.loop().SetTimeLimit(3600000);
        EXPECT_EQ(RunProgram(r.program), c.exitCode);
        EXPECT_TRUE(r.program.form.closed);
        EXPECT_EQ(r.loop().ending(), LoopEnding::Closed) << "the program closed its window itself";
        EXPECT_LT(r.now(), 60000u);
        EXPECT_EQ(fakes.firmwareUpdates.size(), c.exitCode == 0 ? 1u : 0u);
    }
}

// A close request (taskkill, Ctrl+C) before any outcome is no success: the
// run waited for a device, or for its flash mode, when it was stopped.
TEST(SilentRun, AClosedRunBeforeAnyResultEndsWith40) {
    const struct {
        const char* name;
        bool device;
        int32_t returnCodeType;
        uint32_t exitCode;
    } cases[] = {
        {"waiting for the device", false, 0, exit_codes::kEndedBeforeResult},
        {"waiting for its flash mode", true, 0, exit_codes::kEndedBeforeResult},
        {"RETURNCODETYPE 1", false, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SequencerRig r({"/S"});
        r.Config("[OPTION]\nRETURNCODETYPE=" + std::to_string(c.returnCodeType) + "\n");
        r.Image("fw.bin", FirmwareImage("ABC1.10"));
        if (c.device) {
            sim::HubConfig device = DeviceWithVersion("ABC1.05");
            device.faults.noFlashEntry = true;
            r.hub.AddDevice(device);
        }
        r.loop().ScheduleInput(5000, {EventKind::CloseRequest, 0, "", 0});
        r.loop().SetTimeLimit(3600000);
        EXPECT_EQ(RunProgram(r.program), c.exitCode);
        EXPECT_EQ(r.loop().ending(), LoopEnding::Closed);
        EXPECT_LT(r.now(), 10000u);
    }
}

// A failure that leaves the alarm blinking (Timer2) ends a hidden run, but
// never closes a shown window.
TEST(SilentRun, BlinkingAlarmKeepsOnlyAShownWindowOpen) {
    for (const bool hidden : {true, false}) {
        SCOPED_TRACE(hidden ? "hidden" : "shown");
        SequencerRig r(hidden ? std::vector<std::string>{"/S"} : std::vector<std::string>{});
        FakeProcedures fakes(r.program, 16);
        // Docking keeps PASS and FAIL at 0, so nothing closes the window but the silent rule.
        r.Config("[DEVICE]\nDOCKINGBURN=1\n[OPTION]\nMAXSTATECUNT=3\n");
        r.Image("fw.bin", FirmwareImage("ABC1.10"));
        sim::HubConfig config = DeviceWithVersion("ABC1.05");
        config.faults.noFlashEntry = true;
        r.hub.AddDevice(config);
        r.Start();
        r.RunUntil(100000);
        EXPECT_EQ(r.program.exitCode, 3);
        EXPECT_EQ(r.program.form.closed, hidden);
        EXPECT_EQ(r.Running(kTimer2), !hidden);
    }
}

// Docking goes on device after device; a hidden window is not closed while
// its machine runs.
TEST(SilentRun, DockingKeepsRunning) {
    SequencerRig r({"/S"});
    FakeProcedures fakes(r.program);
    r.Config("[DEVICE]\nDOCKINGBURN=1\n");
    r.Image("fw.bin", FirmwareImage("ABC1.10"));
    r.loop().SetTimeLimit(300000);
    RunProgram(r.program);
    EXPECT_EQ(r.loop().ending(), LoopEnding::TimeLimit);
}

}  // namespace
}  // namespace nuv
