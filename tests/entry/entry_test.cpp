#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/entry.h"
#include "platform/timer_loop.h"
#include "ui/form_create.h"
#include "ui/program_fixture.h"

namespace nuv {
namespace {

using testing::ProgramFixture;

// Without an image the start-up run ends with 34 in virtual milliseconds. A
// hidden window closes itself; a shown one is left open (FAIL 0) and only the
// headless loop's "nothing left to happen" closes it, as an operator would.
TEST(Entry, HeadlessRunWithoutImageEndsWith34InVirtualMilliseconds) {
    const struct {
        std::vector<std::string> args;
        LoopEnding ending;
    } cases[] = {{{}, LoopEnding::NothingLeft}, {{"/s"}, LoopEnding::Closed}};
    for (const auto& c : cases) {
        ProgramFixture f(c.args);
        EXPECT_EQ(RunProgram(*f.program), 34u);
        EXPECT_TRUE(f.program->form.closed);
        EXPECT_EQ(f.virtualHost.loop.ending(), c.ending);
        EXPECT_LE(f.virtualHost.clock.TickCount(), 1200u);
        EXPECT_EQ(f.virtualHost.system.executionStates, (std::vector<uint32_t>{kKeepAwake, kKeepAwakeEnd}));
        EXPECT_EQ(f.program->form.caption, "NUVDravFlasher v2.7.5");
        EXPECT_EQ(f.program->form.shown, c.args.empty());
        EXPECT_EQ(f.virtualHost.system.stderrText, "");
    }
}

TEST(Entry, FreshContextOnTheHost) {
    ProgramFixture f({"/s"});
    EXPECT_EQ(RunProgram(f.virtualHost.host), 34u);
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
    EXPECT_EQ(RunProgram(*f.program), 34u) << "the start-up run goes on without the display keys";
    EXPECT_EQ(f.virtualHost.system.stderrText, "'on' is not a valid integer value\n");
    EXPECT_EQ(f.program->form.caption, "v2.7.5");
    EXPECT_TRUE(f.program->form.closed);
}

}  // namespace
}  // namespace nuv
