#include "app/run_report.h"

#include <gtest/gtest.h>

namespace nuv {
namespace {

// Each step keeps its attempts, failures and total time over the run; a step
// begun again before it ended, or still running at the end, failed.
TEST(RunReport, TalliesStepsOverTheRun) {
    RunReport report;
    report.BeginStep(ReportStep::Write, 100);
    report.EndStep(ReportStep::Write, 350, false);
    report.BeginStep(ReportStep::Write, 400);
    report.EndStep(ReportStep::Write, 600, true);
    report.EndStep(ReportStep::Write, 900, true);   // not running: nothing counted
    report.BeginStep(ReportStep::Search, 0xFFFFFF00u);   // the tick counter wraps meanwhile
    report.BeginStep(ReportStep::Search, 0x100);
    report.BeginStep(ReportStep::HandBack, 1000);
    report.EndRunningSteps(1500);

    const StepTally& write = report.steps[static_cast<size_t>(ReportStep::Write)];
    EXPECT_EQ(write.attempts, 2u);
    EXPECT_EQ(write.failures, 1u);
    EXPECT_EQ(write.durationMs, 450u);
    const StepTally& search = report.steps[static_cast<size_t>(ReportStep::Search)];
    EXPECT_EQ(search.attempts, 2u);
    EXPECT_EQ(search.failures, 2u);
    EXPECT_EQ(search.durationMs, 0x200u + (1500u - 0x100u));
    const StepTally& handBack = report.steps[static_cast<size_t>(ReportStep::HandBack)];
    EXPECT_EQ(handBack.failures, 1u);
    EXPECT_EQ(handBack.durationMs, 500u);
    EXPECT_EQ(report.steps[static_cast<size_t>(ReportStep::Erase)].attempts, 0u);
}

// A unit begun afresh keeps no fact of the last unit beside its own outcome;
// what discovery noted of the interface at hand, the image armed, the steps
// and the transfers stay.
TEST(RunReport, ABegunUnitKeepsNoFactOfTheLastOne) {
    RunReport report;
    report.image = ImageFacts{"fw.bin", 4, std::string(64, '0'), "SH1.10", "other", 1};
    DeviceFacts& device = report.device;
    device.matched = true;
    device.vendorId = 0x1EE9;
    device.productId = 0x8900;
    device.chipClass = 2;
    device.revision = 0x205;
    device.hardwareId = "USB\\VID_1EE9&PID_8900";
    device.hardwareIds = {"USB\\VID_1EE9&PID_8900&REV_0205"};
    device.versionBefore = "SH1.05";
    device.versionAfter = "SH1.10";
    report.resultLogPath = "NUVDRAVlog20261213162821.txt";
    report.resultLogWritten = true;
    report.versionRecord = "SH1.10";
    report.versionRecordWritten = true;
    report.BeginStep(ReportStep::Write, 0);
    report.EndStep(ReportStep::Write, 10, true);
    report.transferRetries = 3;
    report.refusedAnswers = 2;

    report.BeginUnit();

    EXPECT_EQ(device.chipClass, std::nullopt);
    EXPECT_EQ(device.revision, std::nullopt);
    EXPECT_EQ(device.hardwareId, "");
    EXPECT_TRUE(device.hardwareIds.empty());
    EXPECT_EQ(device.versionBefore, std::nullopt);
    EXPECT_EQ(device.versionAfter, std::nullopt);
    EXPECT_EQ(report.resultLogPath, std::nullopt);
    EXPECT_FALSE(report.resultLogWritten);
    EXPECT_EQ(report.versionRecord, std::nullopt);
    EXPECT_FALSE(report.versionRecordWritten);

    EXPECT_TRUE(device.matched);
    EXPECT_EQ(device.productId, 0x8900);
    EXPECT_TRUE(report.image.has_value());
    EXPECT_EQ(report.steps[static_cast<size_t>(ReportStep::Write)].attempts, 1u);
    EXPECT_EQ(report.transferRetries, 3u);
    EXPECT_EQ(report.refusedAnswers, 2u);
}

}  // namespace
}  // namespace nuv
