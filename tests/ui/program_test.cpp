#include "ui/program.h"

#include <gtest/gtest.h>

#include "ui/program_fixture.h"

namespace nuv {
namespace {

using testing::ProgramFixture;

TEST(Program, StartsWithTheProcessWideValuesOfAFreshProcess) {
    ProgramFixture f;
    const Program& p = *f.program;
    EXPECT_EQ(p.exitCode, 0);
    EXPECT_EQ(p.session.connectionState, ConnectionState::NeverConnected);
    EXPECT_EQ(p.autoState, AutoState::StartSearch);
    EXPECT_EQ(p.stateCount, 0);
    EXPECT_EQ(p.ctrlHeld, 0);
    EXPECT_EQ(p.projectIndex, -1) << "no project name found yet";
    EXPECT_EQ(p.operatorMessages.lines, std::vector<std::string>{"Initialization ..."});
    EXPECT_TRUE(p.diagnosticTrace.lines.empty());
}

}  // namespace
}  // namespace nuv
