#include "image/image_checksum.h"

#include <gtest/gtest.h>

#include <vector>

#include "image/image_layout.h"
#include "image_builder.h"

namespace nuv {
namespace {

struct VectorCase {
    const char* name;
    std::vector<uint8_t> bytes;
    int64_t high, low;
    bool storedIsSum;
    uint16_t expected;
};

TEST(ImageChecksum, SmallVectorsFixByteOrderAndTheStoredFlag) {
    // sum counts each checksum byte as 0xFF: 0x01 + 0x02 + 0xFF + 0xFF = 0x0201
    const VectorCase cases[] = {
        {"stored is the complement", {0x01, 0x02, 0xFD, 0xFF}, 2, 3, false, 0},
        {"stored is the sum", {0x01, 0x02, 0x02, 0x01}, 2, 3, true, 0},
        {"one off", {0x01, 0x02, 0xFD, 0xFE}, 2, 3, false, 0xFFFF},
        {"high byte at the lower offset", {0x01, 0x02, 0xFD, 0xFF}, 3, 2, false, 0x01FE},
        {"complement checked as sum", {0x01, 0x02, 0xFD, 0xFF}, 2, 3, true, 0x0402},
    };
    for (const VectorCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImageChecksum(c.bytes, 0, 4, c.high, c.low, c.storedIsSum), c.expected);
    }
}

TEST(ImageChecksum, HandComputedWholeLayoutWrapsModulo65536) {
    // 0x1D800 summed offsets: 120814 bytes of 0x01 and 18 bytes counted as 0xFF
    // (two checksum bytes, sixteen of the version copy slot) = 125404 = 0xE9DC
    // modulo 65536; its complement 0x1624 is stored high byte first.
    std::vector<uint8_t> image(kLayout126MinSize, 0x01);
    image[0x1F7FE] = 0x16;
    image[0x1F7FF] = 0x24;
    EXPECT_EQ(ImageChecksum(image, 0x2000, 0x1F800, 0x1F7FE, 0x1F7FF, false), 0);
    image[0x1F7FF] = 0x25;
    EXPECT_EQ(ImageChecksum(image, 0x2000, 0x1F800, 0x1F7FE, 0x1F7FF, false), 1);
}

TEST(ImageChecksum, OnlyTheSummedBytesCount) {
    // Summed from 0 so the configuration window lies inside the range.
    const ChecksumRow row{0, 0x10, 0x1F800, 0x1F7FE, 0x1F7FF, false};
    const std::vector<uint8_t> sealed = testing::SealedImage(0x1F900, row);
    ASSERT_EQ(ImageChecksum(sealed, row), 0);

    struct ByteCase {
        int64_t offset;
        bool counts;
    };
    const ByteCase cases[] = {
        {0x0F, false},     // below the start
        {0x10, true},      // the start
        {0x7F, true},      {0x80, false}, {0x8F, false},  // the configuration window
        {0x90, true},      {0x1F7DF, true},
        {0x1F7E0, false},  {0x1F7EF, false},              // the version copy slot
        {0x1F7F0, true},
        {0x1F7FE, true},   {0x1F7FF, true},               // the stored checksum
        {0x1F800, false},  // the end is exclusive
    };
    for (const ByteCase& c : cases) {
        SCOPED_TRACE(c.offset);
        std::vector<uint8_t> image = sealed;
        image[static_cast<size_t>(c.offset)] ^= 0x5A;
        EXPECT_EQ(ImageChecksum(image, row) != 0, c.counts);
    }
}

TEST(ImageChecksum, NeverReadsBeyondTheImage) {
    const std::vector<uint8_t> image(100, 0x01);
    EXPECT_EQ(ImageChecksum(image, 0, int64_t{1} << 40, 200, 201, false), 100);
    EXPECT_EQ(ImageChecksum(image, 0, -1, 200, 201, false), 100);   // -1 compares as the largest end
    EXPECT_EQ(ImageChecksum(image, -1, 100, 200, 201, false), 0);   // and -1 as the largest start
}

TEST(RowHoldsChecksum, RefusesRowsThatCannotHoldTheirChecksum) {
    struct RowCase {
        const char* name;
        ChecksumRow row;
        int64_t size;
        bool holds;
    };
    const RowCase cases[] = {
        {"trailing checksum", {3, 0x2000, 0x2400, 0x23FE, 0x23FF, false}, 0x2400, true},
        {"range past the image", {3, 0x2000, 0x2400, 0x23FE, 0x23FF, false}, 0x23FF, false},
        {"empty range", {3, 0x2000, 0x2000, 0x1FFE, 0x1FFF, false}, 0x2000, false},
        {"range ends before its start", {3, 0x2000, 0x400, 0x3FE, 0x3FF, false}, 0x400, false},
        {"high byte below the start", {3, 0x2000, 0x2001, 0x1FFF, 0x2000, false}, 0x2001, false},
        {"checksum in the skipped window", {0, 0, 0x100, 0x80, 0x81, false}, 0x100, false},
        {"one byte for both halves", {0, 0, 0x100, 0xFF, 0xFF, false}, 0x100, false},
        {"negative start", {0, -4, 0x100, 0xFE, 0xFF, false}, 0x100, false},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RowHoldsChecksum(c.row, c.size), c.holds);
        // An image whose sum happens to be 0 must not pass a row that checks nothing.
        const std::vector<uint8_t> zeros(static_cast<size_t>(c.size), 0);
        if (!c.holds) {
            EXPECT_FALSE(PassesChecksum(zeros, c.row));
        }
    }
}

}  // namespace
}  // namespace nuv
