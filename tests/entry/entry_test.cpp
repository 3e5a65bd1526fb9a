#include <gtest/gtest.h>

#include "entry/entry.h"
#include "ui/form_create.h"
#include "ui/program_fixture.h"

namespace nuv {
namespace {

using testing::ProgramFixture;

TEST(Entry, HeadlessRunWithoutConfigurationEndsWithZeroInVirtualMilliseconds) {
    ProgramFixture f;
    EXPECT_EQ(RunProgram(*f.program), 0u);
    EXPECT_TRUE(f.program->form.closed);
    EXPECT_TRUE(f.virtualHost.loop.Ended());
    EXPECT_LE(f.virtualHost.clock.TickCount(), 1000u);
    EXPECT_EQ(f.virtualHost.system.executionStates, (std::vector<uint32_t>{kKeepAwake, kKeepAwakeEnd}));
    EXPECT_EQ(f.program->form.caption, "NUVDravFlasher v2.7.5");
    EXPECT_TRUE(f.program->form.shown);
    EXPECT_EQ(f.virtualHost.system.stderrText, "");
}

TEST(Entry, FreshContextOnTheHost) {
    ProgramFixture f({"/s"});
    EXPECT_EQ(RunProgram(f.virtualHost.host), 0u);
    EXPECT_TRUE(f.virtualHost.loop.Ended());
}

TEST(Entry, SilentSwitchHidesTheWindow) {
    ProgramFixture f({"/s"});
    RunProgram(*f.program);
    EXPECT_FALSE(f.program->form.shown);
}

TEST(Entry, MalformedEnableIsShownAndTheRunStillEnds) {
    ProgramFixture f;
    f.WriteConfig("[MESSAGE]\nENABLE=on\n");
    EXPECT_EQ(RunProgram(*f.program), 0u);
    EXPECT_EQ(f.virtualHost.system.stderrText, "'on' is not a valid integer value\n");
    EXPECT_EQ(f.program->form.caption, "v2.7.5");
    EXPECT_TRUE(f.program->form.closed);
}

}  // namespace
}  // namespace nuv
