/*
 * Drives the start-up sequencer end to end through SequencerRig. Each case writes a config and
 * images into the temporary folder, may add a simulated device, then starts the window and runs
 * the first start-up run on the virtual clock. Outcomes are read from the exit code, the operator
 * messages, the result log files, the image stream and which timers are left running. kTimer1 and
 * kTimer3 are the two machines an image can be handed to, and kTimer4 is the timer the window
 * starts for the start-up run. Every table case builds a fresh rig under SCOPED_TRACE, so a
 * failure names its case.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "image/checksum_rules.h"
#include "platform/virtual/refusing_file_system.h"
#include "protocol/chip_identification.h"
#include "ui/sequencer_rig.h"

namespace nuv {
namespace {

using testing::DeviceWithVersion;
using testing::FirmwareImage;
using testing::LogText;
using testing::SequencerRig;

using Files = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// A main hardware ID that the family check probes for (compare the PID_7000 case below); the
// checksum and FF89 cases use it to leave the default family path.
constexpr const char* kOtherFamily = "[MAIN]\nHWID=USB\\VID_1EE9&PID_7000\n";

// A sealed image with one bit flipped after sealing, so its start-up checksum no longer matches.
std::vector<uint8_t> BrokenImage() {
    std::vector<uint8_t> image = FirmwareImage("ABC1.10");
    image[0x4000] ^= 0x01;
    return image;
}

// Every run that chooses no single image ends the same way: the message in
// red, the close box back, the result log, the exit code, the window closed
// as CLOSEAPP says, and no image left armed.
TEST(StartupSequencer, EveryFinalOutcomeAndTheChecksumFailure) {
    const struct {
        const char* name;
        std::string config;
        Files images;
        const char* deviceVersion;   // nullptr: no device
        std::vector<std::string> lines;
        int fontSizePt;
        uint8_t exitCode;
        bool closed;
    } cases[] = {
        {"no image", "", {}, nullptr, {"Can not find update file."}, 16, 34, false},
        {"board rule, empty board folder", "[OPTION]\nPELMORA_BCDDEVICE=1\n", {}, nullptr,
         {"Detect error - update the device doesn't meet the update condition, the device can't be updated."},
         16, 34, false},
        {"two images", "", {{"a.bin", FirmwareImage("A")}, {"b.bin", FirmwareImage("B")}}, nullptr,
         {"Not more than two update files in the same folder."}, 25, 33, false},
        {"version rule, no device", "[CHECKVERSION]\nPROJECTNAME1=ABC\n", {{"a.bin", FirmwareImage("ABC1.10")}},
         nullptr, {"Can not Find Device! - 1"}, 25, 32, false},
        {"up to date", "[CHECKVERSION]\nPROJECTNAME1=ABC\n", {{"a.bin", FirmwareImage("ABC1.04")}}, "ABC1.05",
         {"FW is up to date!"}, 25, 35, true},
        {"checksum, 51 family", "", {{"a.bin", BrokenImage()}}, nullptr, {"##Checksum Error##"}, 18, 36, false},
        {"checksum, other family", std::string(kOtherFamily) + "[CLOSEAPP]\nFAIL=1\n", {{"a.bin", BrokenImage()}},
         nullptr,
         {"##Checksum Error##", "Please detach and attach the tablet and then re-execute the update tool."}, 18, 36,
         true},
    };
    // A fresh rig per case keeps files, devices and timers from one case out of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SequencerRig r;
        r.Config(c.config);
        for (const auto& [name, bytes] : c.images) r.Image(name, bytes);
        if (c.deviceVersion) r.hub.AddDevice(DeviceWithVersion(c.deviceVersion));
        // The first start-up run reaches its ending within the 100 ticks this runs.
        r.StartAndRunSequencer();

        EXPECT_EQ(r.program.exitCode, c.exitCode);
        EXPECT_EQ(r.messages(), c.lines);
        EXPECT_EQ(r.program.operatorMessages.fontSizePt, c.fontSizePt);
        EXPECT_EQ(r.program.operatorMessages.fontColour, colours::kRed);
        EXPECT_TRUE(r.program.form.systemMenu);
        // The result log holds exactly the message lines, each ended with CR LF, as LogText builds
        // them.
        EXPECT_EQ(r.LastResultLog(), LogText(c.lines));
        EXPECT_EQ(r.program.form.closed, c.closed);
        // An empty image stream means no image is left armed for a machine after a final outcome.
        EXPECT_TRUE(r.program.imageStream.bytes.empty());
        // Neither machine timer nor the start-up timer may keep running after such an ending.
        for (TimerId timer : {kTimer1, kTimer3, kTimer4}) EXPECT_FALSE(r.Running(timer)) << timer;
    }
}

// A chosen image goes to the machine its size and family call for; the
// start-up checksum is made only where a row applies and, for the
// fixed-position sizes, a connection was made.
TEST(StartupSequencer, HandsTheChosenImageToItsMachine) {
    // An FF89 image of a fixed-position size is checked by a row chosen from the chip's class, so
    // it is sealed with row 4 for this class and size. The same size unsealed passes in the
    // no-connection case only because no check is made there.
    const ChipClass ff89Class = ChipClassOf(0x89, 0x12, 0x03);
    std::vector<uint8_t> fixedFF89 = testing::FilledImage(57344);
    testing::Seal(fixedFF89, *ChecksumRow4(57344, ff89Class));
    const struct {
        const char* name;
        std::string config;
        std::vector<uint8_t> image;
        bool ff89Device;
        TimerId machine;
        AutoState startState;
    } cases[] = {
        {"126 KB image", "", FirmwareImage("X1"), false, kTimer1, AutoState::StartSearch},
        {"1 KB image: parameters", "", testing::FilledImage(1024), false, kTimer3, AutoState::StartSearch},
        {"fixed-position size, no connection: not checked", "", testing::FilledImage(57344), false, kTimer1,
         AutoState::StartSearch},
        {"CHECKSUMMODE 0: not checked", "[DEVICE]\nCHECKSUMMODE=0\n", BrokenImage(), false, kTimer1,
         AutoState::StartSearch},
        {"1 KB image on FF89: load code, not checked", kOtherFamily, testing::FilledImage(1024), true, kTimer1,
         AutoState::StartSearch},
        {"fixed-position size on FF89: checked by the chip's class", kOtherFamily, fixedFF89, true, kTimer1,
         AutoState::EnterFlashMode},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SequencerRig r;
        r.Config(c.config);
        r.Image("fw.bin", c.image);
        if (c.ff89Device) r.hub.AddDevice(sim::DefaultHubConfig(sim::Family::FF89));
        r.StartAndRunSequencer();

        EXPECT_EQ(r.program.exitCode, exit_codes::kEndedBeforeResult);
        EXPECT_TRUE(r.Running(c.machine));
        // The machine not chosen stays idle: kTimer3 when kTimer1 runs, and kTimer1 otherwise.
        EXPECT_FALSE(r.Running(c.machine == kTimer1 ? kTimer3 : kTimer1));
        EXPECT_FALSE(r.Running(kTimer4));
        EXPECT_EQ(r.program.imageStream.bytes, c.image);
        // Only the checked FF89 image, whose check needed a connection, starts the update machine
        // at EnterFlashMode; the other cases start at StartSearch.
        EXPECT_EQ(r.program.autoState, c.startState);
    }
}

// Only some product IDs skip the probe. For the rest, the probe leaves its trace line, sets the
// session's family to the FF85 device found and changes Label1's retry advice. Even the short
// "PID_5" is probed.
TEST(StartupSequencer, FamilyCheckProbesOnlyForOtherProductIds) {
    const struct {
        const char* hardwareId;
        bool probed;
    } cases[] = {
        {"USB\\VID_1EE9&PID_5150", false}, {"USB\\VID_1EE9&PID_51FF", false}, {"USB\\VID_1EE9&PID_6A0C", false},
        {"USB\\VID_1EE9&PID_7000", true},  {"USB\\VID_1EE9&PID_6A0D", true},  {"USB\\VID_1EE9&PID_5", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hardwareId);
        SequencerRig r;
        r.Config(std::string("[MAIN]\nHWID=") + c.hardwareId + "\n");
        r.hub.AddDevice(sim::DefaultHubConfig(sim::Family::FF85));
        r.StartAndRunSequencer();
        // Counting for exactly 1 checks that the line is traced once, not merely present.
        const bool traced = std::count(r.trace().begin(), r.trace().end(), "MainHWid is not 51xx") == 1;
        EXPECT_EQ(traced, c.probed);
        EXPECT_EQ(r.program.session.deviceKind.family == sim::Family::FF85, c.probed);
        EXPECT_EQ(r.program.form.Label1.caption,
                  c.probed ? "Detach and attach Tablet PC then retry" : "Please shutdown Tablet PC then retry ");
    }
}

TEST(StartupSequencer, OnlyKillTaskOneEndsTheTask) {
    // KILLTASK values other than 1, including 2, launch nothing.
    for (const int killTask : {0, 1, 2}) {
        SequencerRig r;
        r.Config("[OPTION]\nKILLTASK=" + std::to_string(killTask) + "\n");
        r.StartAndRunSequencer();
        const auto& launches = r.sim.virtualHost.system.launches;
        if (killTask != 1) {
            EXPECT_TRUE(launches.empty()) << killTask;
            continue;
        }
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0].first, "C:\\Windows\\System32\\taskkill.exe");
        EXPECT_EQ(launches[0].second, "/f /t /im PluginLoaderSvc.exe");
    }
}

// An error ends the run: shown once, its line in the result log, exit code
// 37, nothing armed, and no later tick repeats it.
TEST(StartupSequencer, AnErrorEndsTheRunOnceWithItsOwnExitCode) {
    // With None the error comes from the config or the version text; the other two make the
    // virtual file system refuse the image file or the folder listing.
    enum class Refusal { None, LockedImage, UnlistableFolder };
    const struct {
        const char* name;
        std::string config;
        const char* deviceVersion;
        Refusal refusal;
        std::string error;   // the folder's path follows where it ends in a blank
    } cases[] = {
        {"malformed number", "[DELAY]\nMSEC=fast\n", nullptr, Refusal::None, "'fast' is not a valid integer value"},
        {"delay above its limit", "[DELAY]\nMSEC=$ffffff\n", nullptr, Refusal::None,
         "[DELAY] MSEC=16777215 is above its limit of 3600000"},
        {"version rest not a number", "[CHECKVERSION]\nPROJECTNAME1=DEF\n", "XYZ2.0", Refusal::None,
         "'ABC1.04' is not a valid floating point value"},
        {"image that cannot be read", "", nullptr, Refusal::LockedImage, std::string(" - ") + kLockedReason},
        {"folder that cannot be listed", "", nullptr, Refusal::UnlistableFolder,
         std::string(" - ") + kAccessDeniedReason},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SequencerRig r;
        r.Config(c.config);
        r.Image("a.bin", FirmwareImage("ABC1.04"));
        if (c.deviceVersion) r.hub.AddDevice(DeviceWithVersion(c.deviceVersion));
        if (c.refusal == Refusal::LockedImage) r.sim.virtualHost.files.Lock(r.folder.Path("a.bin"));
        if (c.refusal == Refusal::UnlistableFolder) r.sim.virtualHost.files.DenyListing(r.folder.path());
        r.StartAndRunSequencer();
        // Extra ticks after the run let any later timer tick fire, so the single stderr line shows
        // the error is not repeated.
        r.RunUntil(r.now() + 3000);

        EXPECT_EQ(r.program.exitCode, 37);
        const std::string& stderrText = r.sim.virtualHost.system.stderrText;
        // Exactly one newline on stderr means the error was shown once.
        ASSERT_EQ(std::count(stderrText.begin(), stderrText.end(), '\n'), 1) << stderrText;
        // Drops the trailing newline to get the shown text.
        const std::string shown = stderrText.substr(0, stderrText.size() - 1);
        // Config and version errors are matched whole; a refusal text also carries a path, so for
        // those only the containment check below applies.
        if (c.refusal == Refusal::None) {
            EXPECT_EQ(shown, c.error);
        }
        EXPECT_NE(shown.find(c.error), std::string::npos) << shown;
        EXPECT_EQ(r.LastResultLog(), LogText({shown}));
        // A single result log file shows that no later tick wrote another.
        EXPECT_EQ(r.ResultLogs().size(), 1u);
        EXPECT_TRUE(r.program.imageStream.bytes.empty());
        for (TimerId timer : {kTimer1, kTimer3, kTimer4}) EXPECT_FALSE(r.Running(timer)) << timer;
    }
}

}  // namespace
}  // namespace nuv
