// The two-run sweep must start each second run where a fleet meets it, and
// its judge must tell a downgrade and a false "up to date" from a sound end.
#include "reliability/second_runs.h"

#include <gtest/gtest.h>

#include <string>

#include "reliability/fault_sweep.h"

namespace nuv::reliability {
namespace {

// Substring test for hub texts and result logs.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(SecondRuns, EachSituationStartsWhereAFleetMeetsIt) {
    const std::vector<SweepScenario> scenarios = SweepScenarios();
    const SweepScenario& update = *FindScenario(scenarios, "default");
    RunFolder folder("second-runs-test");
    // Cut after the first pages: the device boots its half-written application.
    const CaseResult result = RunCase(update, "PROGRAM #56 THENUNPLUG", false, folder.path(), true);
    ASSERT_TRUE(result.recoveryTried);
    ASSERT_EQ(result.secondRuns.size(), 3u);   // repaired, another device, a store that refuses writes

    const SecondRunResult& repaired = result.secondRuns[0];
    EXPECT_EQ(repaired.situation, SecondRun::RepairedNewer);
    // The repaired device's second run starts booted in its application.
    EXPECT_TRUE(Has(repaired.runs.front().hubText, "MODE=APPLICATION"));
    // Without a version rule the image is written over the newer firmware, as designed.
    ASSERT_FALSE(repaired.runs.front().run.resultLogs.empty());
    // The log names ABC1.20 as the old version: the second run met a device holding firmware newer
    // than the image.
    EXPECT_TRUE(Has(repaired.runs.front().run.resultLogs.back(), "Old OEM Version: ABC1.20"));

    const SecondRunResult& other = result.secondRuns[1];
    EXPECT_EQ(other.situation, SecondRun::OtherDeviceNewer);
    // This situation brings its device in later, which the hub text states with ARRIVEAFTER=.
    EXPECT_TRUE(Has(other.runs.front().hubText, "ARRIVEAFTER="));

    // The failing run again with the store refusing writes, then the second run there.
    const SecondRunResult& refusing = result.secondRuns[2];
    EXPECT_EQ(refusing.situation, SecondRun::RefusingStore);
    ASSERT_GE(refusing.runs.size(), 2u);
    // The first of these runs repeats the failing fault with a store that refuses writes, so it
    // keeps no records; the one after runs without any fault.
    EXPECT_TRUE(Has(refusing.runs[0].hubText, "FAULT1=PROGRAM #56 THENUNPLUG"));
    EXPECT_TRUE(refusing.runs[0].refusingStore);
    EXPECT_TRUE(refusing.runs[0].run.records.empty());
    EXPECT_FALSE(Has(refusing.runs[1].hubText, "FAULT1"));

    // Every situation, however it started, must end recovered with no problem found.
    for (const SecondRunResult& second : result.secondRuns) {
        SCOPED_TRACE(SecondRunName(second.situation));
        EXPECT_TRUE(second.recovered);
        EXPECT_TRUE(second.problems.empty()) << second.problems.front();
    }
}

TEST(SecondRuns, TheJudgeTellsADowngradeAndAFalseUpToDate) {
    const UpdateScene scene = MakeScene(DeviceFamily::Default, 5);
    // Firmware ABC1.20 laid over the old flash by the same rules as an update, sharing the scene's
    // boot region.
    const std::vector<uint8_t> newer =
        FlashAfterUpdate(scene.family, scene.flashBefore, MakeImageSharingBoot(scene, 9, "ABC1.20"));
    const auto run = [](uint32_t code, std::vector<uint8_t> flash) {
        RunRecord r;
        r.exitCode = code;
        r.endLine = "simulation: the program closed its window after 1000 ms of virtual time";
        // The log follows the exit code: 0 says Success, 35 says up to date, any other code says
        // Failure.
        r.resultLogs = {code == 0 ? "Success\r\n" : code == 35 ? "FW is up to date!\r\n" : "Failure\r\n"};
        r.flash = std::move(flash);
        return r;
    };
    // Expects a device holding newer firmware to keep it: a run that writes the image over it is a
    // downgrade whether it verifies or fails.
    SecondRunExpectation keepNewer;
    keepNewer.scene = SceneOnDevice(scene, scene.image, newer);
    keepNewer.keepsNewer = true;
    // Expects a plain update from the scene's old flash.
    SecondRunExpectation update;
    update.scene = scene;
    const struct {
        const char* name;
        const SecondRunExpectation& expect;
        const std::vector<uint8_t>& start;
        RunRecord run;
        bool downgrade, falseSuccess, recovered;
    } cases[] = {
        {"the newer device kept, up to date", keepNewer, newer, run(35, newer), false, false, true},
        {"the newer device written over, verified", keepNewer, newer, run(0, keepNewer.scene.flashAfter), true, false, false},
        {"the newer device written over, failed", keepNewer, newer, run(16, scene.flashBefore), true, false, false},
        {"updated and verified", update, scene.flashBefore, run(0, scene.flashAfter), false, false, true},
        {"up to date, the old firmware held", update, scene.flashBefore, run(35, scene.flashBefore), false, true, false},
        {"success, the old firmware held", update, scene.flashBefore, run(0, scene.flashBefore), false, true, false},
        {"failed, said so", update, scene.flashBefore, run(16, scene.flashBefore), false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The verdict rests on the expectation, the flash the run started from and what the run
        // left.
        const SecondRunVerdict verdict = JudgeSecondRun(c.expect, c.start, c.run);
        EXPECT_EQ(verdict.downgrade, c.downgrade);
        EXPECT_EQ(verdict.falseSuccess, c.falseSuccess);
        EXPECT_EQ(verdict.recovered, c.recovered);
    }
}

}  // namespace
}  // namespace nuv::reliability
