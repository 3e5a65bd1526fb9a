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

}  // namespace
}  // namespace nuv
