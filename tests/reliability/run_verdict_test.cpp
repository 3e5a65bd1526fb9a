// The campaign is only as good as its judge: each broken promise must be
// seen, and a run that kept them all must pass.
#include "reliability/run_verdict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace nuv::reliability {
namespace {

const std::string kClosed = "simulation: the program closed its window after 9000 ms of virtual time";

// A verified update as the program leaves it.
RunRecord UpdatedRun(const UpdateScene& scene) {
    RunRecord run;
    run.exitCode = 0;
    run.endLine = kClosed;
    run.resultLogs = {"New OEM Version: ABC1.10\n\r\nOld OEM Version: ABC1.05\n\r\nSuccess\r\n"};
    run.flash = scene.flashAfter;
    return run;
}

TEST(RunVerdict, SeesEveryBrokenPromise) {
    const UpdateScene scene = MakeScene(DeviceFamily::Default, 5);
    const struct {
        const char* name;
        std::function<void(RunRecord&)> change;
        bool falseSuccess;
        std::string problem;   // how the first problem starts; empty: none
    } cases[] = {
        {"kept them all", [](RunRecord&) {}, false, ""},
        {"exit 0 with one byte wrong", [](RunRecord& r) { r.flash[0x1F000] ^= 1; }, true, "false success"},
        {"exit 0 on the old flash", [&](RunRecord& r) { r.flash = scene.flashBefore; }, true, "false success"},
        {"boot region written", [](RunRecord& r) { r.exitCode = 16; r.resultLogs = {"Failure\r\n"}; r.flash[0x100] ^= 1; },
         false, "flash outside the update's range changed at 0x00100"},
        {"device's own bytes above the image erased",
         [](RunRecord& r) { r.exitCode = 16; r.resultLogs = {"Failure\r\n"}; r.flash[0x1FC00] ^= 0xFF; },
         false, "flash outside the update's range changed at 0x1FC00"},
        {"ended at the time limit", [](RunRecord& r) { r.endLine = "simulation: ENDAFTER=3600000 ms of virtual time passed; ..."; },
         false, "did not end by itself"},
        {"undocumented code", [](RunRecord& r) { r.exitCode = 4; }, false, "exit code 4 is not documented"},
        {"no flash file", [](RunRecord& r) { r.exitCode = 16; r.resultLogs = {"Failure\r\n"}; r.flash = {}; }, false,
         "the flash file holds 0 bytes"},
        {"exit 16 whose log says Success", [](RunRecord& r) { r.exitCode = 16; }, false,
         "exit code 16 but the result log says \"Success\""},
        {"exit 3 without a result log", [](RunRecord& r) { r.exitCode = 3; r.resultLogs.clear(); r.flash = {}; }, false,
         "exit code 3 but no result log"},
        {"up to date on a half-written flash",
         [&](RunRecord& r) {
             r.exitCode = 35;
             r.resultLogs = {"FW is up to date!\r\n"};
             std::copy_n(scene.flashBefore.begin() + 0x10000, 0x1000, r.flash.begin() + 0x10000);
         },
         false, "false \"up to date\": exit 35, but the flash differs from the image at 0x10000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunRecord run = UpdatedRun(scene);
        c.change(run);
        const Verdict verdict = JudgeUpdateRun(scene, run);
        EXPECT_EQ(verdict.falseSuccess, c.falseSuccess);
        if (c.problem.empty()) {
            EXPECT_FALSE(verdict.Violated()) << verdict.problems.front();
        } else {
            ASSERT_TRUE(verdict.Violated());
            EXPECT_EQ(verdict.problems.front().rfind(c.problem, 0), 0u) << verdict.problems.front();
        }
    }
}

// A refusal writes no result log; a failure that left the image in the
// flash says "not verifiably updated", which is true.
TEST(RunVerdict, AllowsWhatTheReadmeDocuments) {
    const UpdateScene scene = MakeScene(DeviceFamily::FF89Class1, 5);
    RunRecord refused = UpdatedRun(scene);
    refused.exitCode = 163;
    refused.resultLogs.clear();
    refused.flash = scene.flashBefore;
    EXPECT_FALSE(JudgeUpdateRun(scene, refused).Violated());

    RunRecord unverified = UpdatedRun(scene);
    unverified.exitCode = 16;
    unverified.resultLogs = {"Failure\r\n"};
    const Verdict verdict = JudgeUpdateRun(scene, unverified);
    EXPECT_FALSE(verdict.Violated());
    EXPECT_TRUE(verdict.flashUpdated);
}

// After a failure the clean run must end as a run without faults ends, on a
// device that then holds what it must; "up to date" counts only for a device
// that holds the image.
TEST(RunVerdict, JudgesTheCleanRunAfterAFailure) {
    const UpdateScene scene = MakeScene(DeviceFamily::Default, 5);
    const auto run = [&](uint32_t code, const char* log, bool updated) {
        RunRecord r = UpdatedRun(scene);
        r.exitCode = code;
        r.resultLogs = {std::string(log) + "\r\n"};
        if (!updated) r.flash = scene.flashBefore;
        return r;
    };
    const struct {
        const char* name;
        RunRecord second;
        uint32_t cleanExit;
        bool recovered;
        std::string problem;   // the first problem; empty: none
    } cases[] = {
        {"updated", UpdatedRun(scene), 0, true, ""},
        {"up to date, holding the image", run(35, "FW is up to date!", true), 0, true, ""},
        {"a verify that finds the difference again", run(16, "Failure", false), 16, true, ""},
        {"failed again", run(16, "Failure", false), 0, false,
         "exit 16 where a run without faults ends with 0: the device was not recovered"},
        {"up to date, holding the old firmware", run(35, "FW is up to date!", false), 0, false,
         "false \"up to date\""},
        {"exit 0 on the old firmware", run(0, "Success", false), 0, false, "false success"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RecoveryVerdict verdict = JudgeRecovery(scene, c.cleanExit, c.second);
        EXPECT_EQ(verdict.recovered, c.recovered);
        if (c.problem.empty()) {
            EXPECT_TRUE(verdict.problems.empty()) << verdict.problems.front();
        } else {
            ASSERT_FALSE(verdict.problems.empty());
            EXPECT_EQ(verdict.problems.front().rfind(c.problem, 0), 0u) << verdict.problems.front();
        }
    }
}

// A dock ends at ENDAFTER; its result logs and its exit code, which speaks for
// the last unit, must not claim a unit that lacks the image.
TEST(RunVerdict, JudgesEachDockedUnit) {
    const UpdateScene scene = MakeScene(DeviceFamily::Default, 5);
    const std::string success = "New OEM Version: ABC1.10\n\r\nOld OEM Version: ABC1.05\n\r\nSuccess\r\n";
    const auto dock = [&](uint32_t code, std::vector<std::string> logs) {
        RunRecord r = UpdatedRun(scene);
        r.endLine = "simulation: ENDAFTER=400000 ms of virtual time passed; the window was closed as by the operator";
        r.exitCode = code;
        r.resultLogs = std::move(logs);
        return r;
    };
    const auto& updated = scene.flashAfter;
    const auto& old = scene.flashBefore;
    const struct {
        const char* name;
        RunRecord run;
        std::vector<std::vector<uint8_t>> units;
        bool falseSuccess;
        std::string problem;   // the first problem; empty: none
    } cases[] = {
        {"both updated", dock(0, {success, success}), {updated, updated}, false, ""},
        {"the second failed and says so", dock(16, {success, "Failure\r\n"}), {updated, old}, false, ""},
        {"the second failed, exit 0", dock(0, {success, "Failure\r\n"}), {updated, old}, true,
         "exit code 0 but the result log says \"Failure\""},
        {"two successes for one unit", dock(0, {success, success}), {old, updated}, true,
         "false success: 2 result logs say \"Success\", but 1 units hold their image"},
        {"nothing more could happen", [&] {
             RunRecord r = dock(0, {success, success});
             r.endLine = "simulation: nothing more could happen (no timer running, no input scheduled); ...";
             return r;
         }(),
         {updated, updated}, false, "did not end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Verdict verdict = JudgeDockingRun(scene, c.run, c.units);
        EXPECT_EQ(verdict.falseSuccess, c.falseSuccess);
        if (c.problem.empty()) {
            EXPECT_FALSE(verdict.Violated()) << verdict.problems.front();
        } else {
            ASSERT_TRUE(verdict.Violated());
            EXPECT_EQ(verdict.problems.front().rfind(c.problem, 0), 0u) << verdict.problems.front();
        }
    }
}

// The oracle is worked out apart from the program: a family that keeps its
// boot region gets the version copy slot, one written whole does not.
TEST(RunVerdict, ScenesKnowWhatAnUpdateChanges) {
    const UpdateScene kept = MakeScene(DeviceFamily::Default, 3);
    EXPECT_EQ(kept.changeStart, 0x2000u);
    EXPECT_EQ(kept.changeEnd, 129024u);
    EXPECT_EQ(std::string(kept.flashAfter.begin() + 0x1F7E0, kept.flashAfter.begin() + 0x1F7E7), "ABC1.10");
    EXPECT_TRUE(std::equal(kept.flashBefore.begin(), kept.flashBefore.begin() + 0x2000, kept.image.begin()));

    const UpdateScene whole = MakeScene(DeviceFamily::FF52, 3);
    EXPECT_EQ(whole.changeStart, 0u);
    EXPECT_TRUE(std::equal(whole.image.begin(), whole.image.end(), whole.flashAfter.begin()));
}

}  // namespace
}  // namespace nuv::reliability
