#include "app/exit_code.h"

#include <gtest/gtest.h>

#include "app/frame_fixture.h"

namespace nuv {
namespace {

using testing::FrameFixture;

TEST(ProcessExitCode, ReturnCodeTypeOneMakesEveryFailureThree) {
    const struct {
        int32_t returnCodeType;
        uint8_t exitCode;
        uint32_t processCode;
    } cases[] = {
        {1, 35, 3},  {1, 0, 0},   {1, 255, 3},   {0, 35, 35},
        {2, 35, 35}, {0, 0xA3, 0xA3},
        // "Ended before a result" is mapped like any other failure.
        {0, exit_codes::kEndedBeforeResult, 40}, {1, exit_codes::kEndedBeforeResult, 3},
    };
    for (const auto& c : cases) {
        FrameFixture f;
        f.frame.settings.ReturnCodeType = c.returnCodeType;
        f.frame.exitCode = c.exitCode;
        EXPECT_EQ(ProcessExitCode(f.frame), c.processCode);
        EXPECT_EQ(f.frame.exitCode, c.exitCode);   // the outcome, which the run report states
    }
}

TEST(ProcessExitCode, NoOutcomeIsNeverSuccess) {
    FrameFixture f;
    EXPECT_EQ(ProcessExitCode(f.frame), exit_codes::kEndedBeforeResult);
}

}  // namespace
}  // namespace nuv
