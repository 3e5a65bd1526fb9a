#include "app/exit_code.h"

#include <gtest/gtest.h>

#include "app/frame_fixture.h"

namespace nuv {
namespace {

using testing::FrameFixture;

TEST(ProcessExitCode, LostLogAndReturnCodeTypeDecideTheProcessCode) {
    const struct {
        int32_t returnCodeType;
        uint8_t exitCode;
        bool resultLogLost;
        uint32_t processCode;
    } cases[] = {
        {1, 35, false, 3},  {1, 0, false, 0},   {1, 255, false, 3},   {0, 35, false, 35},
        {2, 35, false, 35}, {0, 0xA3, false, 0xA3},
        // A lost result log outweighs every outcome, success included, and is mapped like the others.
        {0, 0, true, 39},   {0, 16, true, 39},  {2, 35, true, 39},    {1, 0, true, 3},
    };
    for (const auto& c : cases) {
        FrameFixture f;
        f.frame.settings.ReturnCodeType = c.returnCodeType;
        f.frame.exitCode = c.exitCode;
        f.frame.resultLogLost = c.resultLogLost;
        EXPECT_EQ(ProcessExitCode(f.frame), c.processCode);
        EXPECT_EQ(f.frame.exitCode, c.processCode);
    }
}

}  // namespace
}  // namespace nuv
