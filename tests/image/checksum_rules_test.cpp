/*
 * Tests the four checksum rows. For each row it checks which image sizes the row applies to, the
 * range [start, end) it sums, where its two stored checksum bytes lie (high and low), and whether
 * the stored value is the sum or its complement. It then seals images for each row and flips
 * single bytes to show that exactly the named range is summed. Rows are compared as whole
 * ChecksumRow values, and image_builder.h supplies PrintTo for failure messages.
 */
#include "image/checksum_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

#include "image/image_layout.h"
#include "image_builder.h"

namespace nuv {
namespace {

struct GeometryCase {
    const char* name;
    std::optional<ChecksumRow> actual;
    std::optional<ChecksumRow> expected;
};

// Fields in order are number, start, end, high byte position, low byte position and storedIsSum.
// Rows 1 and 2 store the complement in the last two bytes of their range. One geometry serves a
// whole size band, so a 128 KB image is still summed only up to 0x1F800.
constexpr ChecksumRow kRow1{1, 0x2000, 0x1F800, 0x1F7FE, 0x1F7FF, false};
constexpr ChecksumRow kRow2{2, 0x2000, 0x2F800, 0x2F7FE, 0x2F7FF, false};

// Row 4 stores the sum itself, in the two bytes just before checksumEnd; with checksumEnd 0x8000
// these are 0x7FFE and 0x7FFF. Its range still ends at the image size, beyond those bytes.
ChecksumRow Row4(int64_t start, int64_t size, int64_t checksumEnd) {
    return {4, start, size, checksumEnd - 2, checksumEnd - 1, true};
}

TEST(ChecksumRules, RowsApplyToTheirSizesWithTheirGeometry) {
    // Row 3 applies only when the size equals KB times 1024 exactly. Negative KB is refused, while
    // INT_MAX KB is accepted when the size matches, so the product is formed in 64 bits. Row 4
    // knows seven sizes: the checksum ends at 0x7C00 for 31 and 55 KB and at 0x8000 for the
    // others. Its range starts at 0x2000 for chip class 0 and at 0x400 for classes 1 and 3.
    const GeometryCase cases[] = {
        {"below 126 KB", ChecksumRow1(129023), std::nullopt},
        {"126 KB", ChecksumRow1(129024), kRow1},
        {"128 KB", ChecksumRow1(131072), kRow1},
        {"above 128 KB", ChecksumRow1(131073), std::nullopt},
        {"below 190 KB", ChecksumRow2(194559), std::nullopt},
        {"190 KB", ChecksumRow2(194560), kRow2},
        {"192 KB", ChecksumRow2(196608), kRow2},
        {"above 192 KB", ChecksumRow2(196609), std::nullopt},
        {"configured 126 KB", ChecksumRow3(129024, 126), ChecksumRow{3, 0x2000, 129024, 129022, 129023, false}},
        {"configured 200 KB", ChecksumRow3(204800, 200), ChecksumRow{3, 0x2000, 204800, 204798, 204799, false}},
        {"one byte off the configured size", ChecksumRow3(129025, 126), std::nullopt},
        {"negative configured size", ChecksumRow3(1024, -1), std::nullopt},
        // 4194304 KB is 2^32 bytes: a 32-bit product would wrap to 0 and match an empty image.
        {"configured size past 32 bits", ChecksumRow3(0, 4194304), std::nullopt},
        {"largest configured size", ChecksumRow3(int64_t{INT_MAX} * 1024, INT_MAX),
         ChecksumRow{3, 0x2000, int64_t{INT_MAX} * 1024, int64_t{INT_MAX} * 1024 - 2,
                     int64_t{INT_MAX} * 1024 - 1, false}},
        {"31 KB", ChecksumRow4(31744, 0), Row4(0x2000, 31744, 0x7C00)},
        {"32 KB", ChecksumRow4(32768, 0), Row4(0x2000, 32768, 0x8000)},
        {"53 KB", ChecksumRow4(54272, 0), Row4(0x2000, 54272, 0x8000)},
        {"54 KB", ChecksumRow4(55296, 0), Row4(0x2000, 55296, 0x8000)},
        {"55 KB", ChecksumRow4(56320, 0), Row4(0x2000, 56320, 0x7C00)},
        {"56 KB", ChecksumRow4(57344, 0), Row4(0x2000, 57344, 0x8000)},
        {"120 KB", ChecksumRow4(122880, 0), Row4(0x2000, 122880, 0x8000)},
        {"31 KB, chip class 1", ChecksumRow4(31744, 1), Row4(0x400, 31744, 0x7C00)},
        {"120 KB, chip class 3", ChecksumRow4(122880, 3), Row4(0x400, 122880, 0x8000)},
        {"not a fixed-position size", ChecksumRow4(32769, 0), std::nullopt},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
}

// Flipping one byte shows whether the row sums it.
bool Counts(std::vector<uint8_t> image, const ChecksumRow& row, int64_t offset) {
    image[static_cast<size_t>(offset)] ^= 0xA5;
    return !PassesChecksum(image, row);
}

TEST(ChecksumRules, SealedImagesPassAndEveryRowSumsItsOwnRange) {
    struct SealCase {
        const char* name;
        int64_t size;
        std::optional<ChecksumRow> row;
    };
    // 9 KB is used because 9216 bytes extends past 0x2000, so row 3's range is long enough to hold
    // its own checksum.
    const SealCase cases[] = {
        {"126 KB", 129024, ChecksumRow1(129024)},
        {"128 KB", 131072, ChecksumRow1(131072)},
        {"190 KB", 194560, ChecksumRow2(194560)},
        {"192 KB", 196608, ChecksumRow2(196608)},
        {"configured 9 KB", 9216, ChecksumRow3(9216, 9)},
        {"configured 200 KB", 204800, ChecksumRow3(204800, 200)},
        {"31 KB", 31744, ChecksumRow4(31744, 0)},
        {"32 KB", 32768, ChecksumRow4(32768, 0)},
        {"53 KB", 54272, ChecksumRow4(54272, 0)},
        {"55 KB", 56320, ChecksumRow4(56320, 0)},
        {"120 KB", 122880, ChecksumRow4(122880, 0)},
        {"32 KB, chip class 2", 32768, ChecksumRow4(32768, 2)},
        {"56 KB, chip class 1", 57344, ChecksumRow4(57344, 1)},
    };
    for (const SealCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.row);
        const ChecksumRow& row = *c.row;
        const std::vector<uint8_t> image = testing::SealedImage(static_cast<size_t>(c.size), row);
        EXPECT_TRUE(PassesChecksum(image, row));
        EXPECT_TRUE(Counts(image, row, row.start));
        EXPECT_FALSE(Counts(image, row, row.start - 1));
        EXPECT_FALSE(Counts(image, row, 0x400 - 1));        // never summed by any row
        // Only rows that start at 0x400 sum that byte, which here means row 4 with a non-zero chip
        // class.
        EXPECT_EQ(Counts(image, row, 0x400), row.start == 0x400);
        // The image's last byte counts only when the range reaches the end of the image. A 128 KB
        // image under row 1 leaves it unsummed.
        EXPECT_EQ(Counts(image, row, c.size - 1), row.end == c.size);
        // Only images longer than the slot contain it. For those, the slot's first and last bytes
        // are left out of every row's sum.
        if (c.size > kVersionCopySlotLast) {
            EXPECT_FALSE(Counts(image, row, kVersionCopySlotOffset));
            EXPECT_FALSE(Counts(image, row, kVersionCopySlotLast));
        }
    }
}

TEST(ChecksumRules, AConfiguredSizeTooSmallForItsChecksumFails) {
    // The range from 0x2000 to the size holds no checksum bytes: nothing would be checked.
    for (const int32_t kb : {0, 1, 8}) {
        SCOPED_TRACE(kb);
        const int64_t size = int64_t{kb} * 1024;
        const auto row = ChecksumRow3(size, kb);
        ASSERT_TRUE(row);
        EXPECT_FALSE(PassesChecksum(std::vector<uint8_t>(static_cast<size_t>(size), 0), *row));
    }
}

}  // namespace
}  // namespace nuv
