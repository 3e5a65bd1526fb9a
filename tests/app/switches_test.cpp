/*
 * Tests how command-line switches are found and applied. FindSwitch picks the first argument that
 * begins with the switch text, ignoring case, and copies the upper-cased rest into a buffer.
 * ApplySwitches turns /S, /VF and /ERASE into the run-time switch mode and close flags. Each case
 * builds its own FrameFixture, so nothing carries over between cases.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/frame_fixture.h"
#include "app/switches.h"

namespace nuv {
namespace {

using testing::FrameFixture;

// result is what FindSwitch returns: -1 when no argument begins with the switch, otherwise the
// length of the text after it, so "/Ffw.bin" gives 6; a bare "/F" gives 0 even when a value
// follows as the next argument.
struct SwitchCase {
    std::vector<std::string> args;
    const char* switchText;
    int result;
    std::string value;
};

TEST(FindSwitch, MatchesUpperCasedPrefixesOfTheFirstFittingArgument) {
    const SwitchCase cases[] = {
        {{}, "/S", -1, ""},
        {{"/s"}, "/S", 0, ""},
        {{"/Ffw.bin"}, "/F", 6, "FW.BIN"},
        {{"/Fa.bin", "/Fb.bin"}, "/F", 5, "A.BIN"},
        {{"/F", "firmware.bin"}, "/F", 0, ""},
        {{"/Fx"}, "/F", 1, "X"},
        {{"fw.bin", "/vf"}, "/VF", 0, ""},
        {{"/VF"}, "/V", 1, "F"},
        {{"/Fcaf\xE9.bin"}, "/F", 8, "CAF\xE9.BIN"},
        {{"--simulate=/S/x", "/S"}, "/S", 0, ""},
        {{"--simulate=hub.ini", "--virtual-time"}, "/S", -1, ""},
    };
    for (const SwitchCase& c : cases) {
        FrameFixture f(c.args);
        SwitchValueBuffer buffer{};
        EXPECT_EQ(FindSwitch(f.frame, c.switchText, &buffer), c.result) << c.switchText;
        EXPECT_EQ(std::string(buffer.data()), c.value) << c.switchText;
    }
}

// A 400-character value is cut to 255 characters, and the buffer's last byte stays zero; the cut
// length is returned even when no buffer is given.
TEST(FindSwitch, CutsLongValuesAndCopiesNothingWithoutABuffer) {
    FrameFixture f({"/F" + std::string(400, 'a')});
    SwitchValueBuffer buffer{};
    EXPECT_EQ(FindSwitch(f.frame, "/F", &buffer), 255);
    EXPECT_EQ(std::string(buffer.data()), std::string(255, 'A'));
    EXPECT_EQ(buffer.back(), '\0');
    EXPECT_EQ(FindSwitch(f.frame, "/F", nullptr), 255);
}

TEST(ApplySwitches, SetsSwitchModeAndClosingRules) {
    const struct {
        std::vector<std::string> args;
        int32_t dockingBurn;
        int32_t switchMode, closeOnPass, closeOnFail;
    } cases[] = {
        {{}, 0, 0, 1, 0},
        {{"/S"}, 0, 0, 1, 1},
        {{"/S"}, 1, 0, 0, 0},
        {{}, 1, 0, 0, 0},
        {{"/VF"}, 0, 1, 1, 0},
        {{"/VF", "/ERASE"}, 0, 2, 1, 0},
        {{"/erase", "/vf"}, 0, 2, 1, 0},
    };
    for (const auto& c : cases) {
        FrameFixture f(c.args);
        // The close flags start at 1 and 0 so each row shows what is changed: DockingBurn clears
        // both, and /S alone sets close-on-fail.
        RuntimeSettings& s = f.frame.runtime;
        s.CloseOnPass = 1;
        s.CloseOnFail = 0;
        f.frame.settings.DockingBurn = c.dockingBurn;
        ApplySwitches(f.frame);
        EXPECT_EQ(s.SwitchMode, c.switchMode);
        EXPECT_EQ(s.CloseOnPass, c.closeOnPass);
        EXPECT_EQ(s.CloseOnFail, c.closeOnFail);
    }
}

TEST(ApplySwitches, NeverResetsSwitchMode) {
    FrameFixture f;
    f.frame.runtime.SwitchMode = 2;
    ApplySwitches(f.frame);
    EXPECT_EQ(f.frame.runtime.SwitchMode, 2);
}

}  // namespace
}  // namespace nuv
