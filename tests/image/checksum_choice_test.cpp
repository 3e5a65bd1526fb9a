/*
 * Tests how a checksum row is chosen and applied to firmware images, in two situations: an image
 * loaded by hand (CheckManuallyLoadedImage) and an image checked at startup (StartupChecksumRow
 * and PassesStartupChecksum). Rows 1 and 2 apply to fixed size bands, row 3 to a configured size
 * in KB, and row 4 to fixed sizes plus a chip class that must be read from the device.
 * ChipClassProbe answers that chip-class query with a set value and counts the calls, so each case
 * also checks whether the device was asked. SealedImage builds an image that passes a given row,
 * and FilledImage builds unsealed filler that the cases expect to fail.
 */
#include "image/checksum_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "image/checksum_rules.h"
#include "image_builder.h"

namespace nuv {
namespace {

using testing::FilledImage;
using testing::SealedImage;

// Counts how often the device is asked for its chip class.
struct ChipClassProbe {
    // The class returned by every query. A test may change it between calls, as
    // PassesStartupChecksum does.
    int32_t chipClass = 0;
    // How many times the query was called, summed over every callable taken from this probe.
    int asked = 0;
    // The lambda captures this, so the probe must outlive every call made through the returned
    // query.
    ChipClassQuery query() {
        return [this] {
            ++asked;
            return chipClass;
        };
    }
};

// The flags are positional. The first marks a checksum error, and the second and third enable the
// firmware or the parameter step. kNothing has all three false.
constexpr ManualLoadOutcome kNothing{};
constexpr ManualLoadOutcome kChecksumError{true, false, false};
constexpr ManualLoadOutcome kFirmware{false, true, false};
constexpr ManualLoadOutcome kParameter{false, false, true};

// specialKb is the configured size in KB that row 3 uses. matched says whether a device is
// matched. asksChipClass means the probe must be called exactly once; when it is false, the probe
// must not be called at all.
struct ManualCase {
    const char* name;
    std::vector<uint8_t> image;
    int32_t specialKb;
    bool matched;
    int32_t deviceChipClass;
    ManualLoadOutcome expected;
    bool asksChipClass;
};

TEST(CheckManuallyLoadedImage, AppliesTheRowsInOrderAndEnablesTheMatchingStep) {
    const ChecksumRow row1 = *ChecksumRow1(129024);
    const ChecksumRow row2 = *ChecksumRow2(196608);
    const ChecksumRow row3at32 = *ChecksumRow3(32768, 32);
    const ChecksumRow row4 = *ChecksumRow4(32768, 0);
    const ChecksumRow row4class1 = *ChecksumRow4(32768, 1);
    // A passing image enables a step only when a device is matched. Images of 129024 bytes or more
    // that fit no row are allowed as firmware without any check; smaller images that fit no row
    // enable nothing, and exactly 1024 bytes enables the parameter step. When a configured size
    // also applies, row 3 is tried first: its failure ends the check before the device is asked,
    // and the 1 KB case shows it also overrides the parameter step.
    const ManualCase cases[] = {
        {"valid 126 KB", SealedImage(129024, row1), 126, true, 0, kFirmware, false},
        {"corrupt 126 KB", FilledImage(129024), 126, true, 0, kChecksumError, false},
        {"valid 126 KB, no device", SealedImage(129024, row1), 126, false, 0, kNothing, false},
        {"corrupt 192 KB", FilledImage(196608), 126, true, 0, kChecksumError, false},
        {"valid 192 KB", SealedImage(196608, row2), 126, true, 0, kFirmware, false},
        // From 129024 bytes up the configured size is not checked by hand.
        {"configured 200 KB, unchecked", FilledImage(204800), 200, true, 0, kFirmware, false},
        {"large size of no row", FilledImage(150000), 126, true, 0, kFirmware, false},
        {"small size of no row", FilledImage(65536), 126, true, 0, kNothing, false},
        {"1 KB block", FilledImage(1024), 126, true, 0, kParameter, false},
        {"1 KB block, no device", FilledImage(1024), 126, false, 0, kNothing, false},
        {"fixed size, class 0", SealedImage(32768, row4), 126, true, 0, kFirmware, true},
        {"fixed size, class 1", SealedImage(32768, row4class1), 126, true, 1, kFirmware, true},
        {"sealed for class 1, device class 0", SealedImage(32768, row4class1), 126, true, 0,
         kChecksumError, true},
        // The device is asked even with none matched; only the enabling needs one.
        {"fixed size, no device", SealedImage(32768, row4), 126, false, 0, kNothing, true},
        {"fixed and configured size, row 3 fails first", SealedImage(32768, row4), 32, true, 0,
         kChecksumError, false},
        {"fixed and configured size, no device stops after row 3", SealedImage(32768, row3at32), 32,
         false, 0, kNothing, false},
        // Row 3 passed and enabled the step; the failed row 4 must take that back.
        {"fixed and configured size, row 4 fails", SealedImage(32768, row3at32), 32, true, 0,
         kChecksumError, true},
        // 1 KB configured: the range from 0x2000 holds no checksum, so it cannot pass.
        {"1 KB configured size", FilledImage(1024), 1, true, 0, kChecksumError, false},
    };
    // A fresh probe for each case, so asked counts only this one call.
    for (const ManualCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChipClassProbe probe{c.deviceChipClass};
        EXPECT_EQ(CheckManuallyLoadedImage(c.image, c.specialKb, c.matched, probe.query()), c.expected);
        EXPECT_EQ(probe.asked, c.asksChipClass ? 1 : 0);
    }
}

// connectionState -1 means never connected, 0 not connected, 1 application mode and 2 flash mode.
// A fixed size gets row 4 only after a connection has existed; otherwise it falls back to row 3 if
// a size is configured, or to no row. Row 1 wins at 126 KB even when 126 KB is also configured.
TEST(StartupChecksumRow, ChoosesAtMostOneRow) {
    struct StartupCase {
        const char* name;
        int64_t size;
        int32_t specialKb;
        int32_t connectionState;
        int32_t deviceChipClass;
        std::optional<ChecksumRow> expected;
    };
    const StartupCase cases[] = {
        {"126 KB", 129024, 126, -1, 0, ChecksumRow1(129024)},
        {"126 KB also configured", 129024, 126, 2, 0, ChecksumRow1(129024)},
        {"190 KB", 194560, 126, 1, 0, ChecksumRow2(194560)},
        {"configured size", 204800, 200, -1, 0, ChecksumRow3(204800, 200)},
        // Unlike loading by hand, row 3 applies below 129024 bytes too.
        {"small configured size", 65536, 64, -1, 0, ChecksumRow3(65536, 64)},
        {"no row", 150000, 126, 2, 0, std::nullopt},
        {"fixed size, never connected", 32768, 126, -1, 0, std::nullopt},
        {"fixed size, not connected", 32768, 126, 0, 0, ChecksumRow4(32768, 0)},
        {"fixed size, application mode", 56320, 126, 1, 2, ChecksumRow4(56320, 2)},
        {"fixed size, flash mode", 122880, 126, 2, 3, ChecksumRow4(122880, 3)},
        {"fixed and configured, never connected", 32768, 32, -1, 1, ChecksumRow3(32768, 32)},
        {"fixed and configured, connected: row 4 replaces row 3", 32768, 32, 2, 1, ChecksumRow4(32768, 1)},
    };
    for (const StartupCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChipClassProbe probe{c.deviceChipClass};
        EXPECT_EQ(StartupChecksumRow(c.size, c.specialKb, c.connectionState, probe.query()), c.expected);
        // The device may be asked for its class only when row 4 is the answer. This includes the
        // connected case where row 4 displaces row 3.
        const bool asks = c.expected && c.expected->number == 4;
        EXPECT_EQ(probe.asked, asks ? 1 : 0);
    }
}

// An image that fits no row passes unchecked. The row 4 image sealed for class 1 passes while the
// device reports class 1 and fails once the probe reports 0. The probe is shared across calls, so
// its count is not checked here.
TEST(PassesStartupChecksum, ChecksTheChosenRowOnly) {
    ChipClassProbe probe{1};
    const std::vector<uint8_t> sealed126 = SealedImage(129024, *ChecksumRow1(129024));
    EXPECT_TRUE(PassesStartupChecksum(sealed126, 126, -1, probe.query()));
    EXPECT_FALSE(PassesStartupChecksum(FilledImage(129024), 126, -1, probe.query()));
    EXPECT_TRUE(PassesStartupChecksum(FilledImage(150000), 126, 2, probe.query()));   // no row
    EXPECT_TRUE(PassesStartupChecksum(FilledImage(32768), 126, -1, probe.query()));   // no row
    const std::vector<uint8_t> fixed = SealedImage(32768, *ChecksumRow4(32768, 1));
    EXPECT_TRUE(PassesStartupChecksum(fixed, 126, 2, probe.query()));
    probe.chipClass = 0;
    EXPECT_FALSE(PassesStartupChecksum(fixed, 126, 2, probe.query()));
    // A configured size too small to hold its checksum fails instead of passing unchecked.
    EXPECT_FALSE(PassesStartupChecksum(std::vector<uint8_t>(8192, 0), 8, -1, probe.query()));
}

}  // namespace
}  // namespace nuv
