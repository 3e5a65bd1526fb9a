/*
 * Tests the bounds-checked readers for fields of a firmware image: single bytes, little-endian
 * words, fixed-length text fields read into a VersionBuffer, the named version and clock fields at
 * fixed offsets, the vector-map marker byte, and FillVersionCopySlot. The readers are given
 * offsets inside, at and past the image's end. The expectations show that a missing byte reads as
 * zero rather than causing a failure.
 */
#include "image/image_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "image/image_layout.h"

namespace nuv {
namespace {

// The filler 0xEE means a text with no terminating zero runs into non-zero bytes. Only the part of
// the text that lies before size is written.
std::vector<uint8_t> WithText(size_t size, int64_t offset, const std::string& text) {
    std::vector<uint8_t> image(size, 0xEE);
    for (size_t i = 0; i < text.size() && offset + i < size; ++i)
        image[static_cast<size_t>(offset) + i] = static_cast<uint8_t>(text[i]);
    return image;
}

TEST(ImageFields, BytesOutsideTheImageReadAsZero) {
    const std::vector<uint8_t> image = {0x10, 0x89, 0x34};
    EXPECT_EQ(ByteAt(image, 2), 0x34);
    EXPECT_EQ(ByteAt(image, 3), 0);
    EXPECT_EQ(ByteAt(image, -1), 0);
    EXPECT_EQ(ByteAt(image, int64_t{1} << 40), 0);
    // The bytes 0x10 0x89 read as 0x8910: the first byte is the low one.
    EXPECT_EQ(LittleEndian16At(image, 0), 0x8910);
    EXPECT_EQ(LittleEndian16At(image, 2), 0x0034);   // high byte missing
    EXPECT_EQ(ByteAt({}, 0), 0);
}

TEST(ImageFields, TextsEndAtTheirFirstZeroOrTheirFieldLength) {
    struct TextCase {
        const char* name;
        std::vector<uint8_t> bytes;
        int64_t offset;
        size_t length;
        std::string expected;
    };
    // Forty characters is longer than any field, so only the field length can end these reads.
    const std::string forty(40, 'V');
    // A text ends at its first zero, at its field length or at the image's end. The buffer holds
    // at most 32 bytes, so asking for 40 yields 32. An offset at or past the end gives an empty
    // text.
    const TextCase cases[] = {
        {"zero-terminated", WithText(0x100, 0x90, std::string("1.2.3\0xyz", 9)), 0x90, 16, "1.2.3"},
        {"full field, no zero", WithText(0x100, 0x90, forty), 0x90, 16, std::string(16, 'V')},
        {"full OEM field", WithText(0x3200, 0x3100, forty), 0x3100, 32, std::string(32, 'V')},
        {"longer than any field", WithText(0x100, 0x10, forty), 0x10, 40, std::string(32, 'V')},
        {"cut by the image's end", WithText(0x93, 0x90, "ABCDEF"), 0x90, 16, "ABC"},
        {"beyond the image", WithText(0x90, 0, "ABCDEF"), 0x90, 16, ""},
        {"empty image", {}, 0x3100, 32, ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        const VersionBuffer buffer = ReadTextField(c.bytes, c.offset, c.length);
        EXPECT_EQ(TextOf(buffer), c.expected);
        EXPECT_EQ(TextAt(c.bytes, c.offset, c.length), c.expected);
        // Every buffer byte past the shorter of the length and 32 stays zero, so TextOf never
        // reads beyond the field.
        EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<long>(std::min<size_t>(c.length, 32)),
                                buffer.end(), [](uint8_t b) { return b == 0; }));
    }
}

TEST(ImageFields, NamedFieldsReadTheirOffsets) {
    // The fields lie at 0x50 (preload version), 0x90 (version) and 0x3100 (OEM), with the clock
    // bytes at 0x47 and 0x87. "APPVER" gets its zero from the explicit write at 0x96, and "OEM"
    // copies its own terminator.
    std::vector<uint8_t> image = WithText(0x3200, 0x50, "PRELOAD");
    std::copy_n("APPVER", 6, image.begin() + 0x90);
    image[0x96] = 0;
    std::copy_n("OEM", 4, image.begin() + 0x3100);
    image[0x47] = 0x10;
    image[0x87] = 0xEF;
    // Filler 0xEE follows the text: the field stops after its 16 bytes.
    EXPECT_EQ(TextOf(PreloadVersionField(image)), "PRELOAD" + std::string(9, '\xEE'));
    EXPECT_EQ(TextOf(VersionField(image)), "APPVER");
    EXPECT_EQ(TextOf(OemVersionField(image)), "OEM");
    EXPECT_EQ(ByteAt(image, kEarlyClockByteOffset), 0x10);
    EXPECT_EQ(ByteAt(image, kClockByteOffset), 0xEF);
    // 0x10 selects the internal clock and 0xEF does not.
    EXPECT_TRUE(UsesInternalClock(0x10));
    EXPECT_FALSE(UsesInternalClock(0xEF));
}

TEST(ImageFields, VectorMapMarker) {
    struct MarkerCase {
        std::vector<uint8_t> image;
        std::string_view state;
    };
    // The marker is the byte at 0x23: 0x3A reads On, 0x3C reads Off and any other value reads
    // Unknown. An image too short to hold that byte is Unknown even when it is filled with 0x3A.
    std::vector<uint8_t> on(0x24, 0), off(0x24, 0), other(0x24, 0);
    on[0x23] = 0x3A;
    off[0x23] = 0x3C;
    other[0x23] = 0x3B;
    const MarkerCase cases[] = {{on, "On"}, {off, "Off"}, {other, "Unknown"},
                                {std::vector<uint8_t>(0x23, 0x3A), "Unknown"}};
    for (const MarkerCase& c : cases) EXPECT_EQ(VectorMapState(c.image), c.state);
}

TEST(ImageFields, VersionCopySlotIsFilledOnlyWhenItLiesInsideTheCopy) {
    VersionBuffer version{};
    // Seventeen bytes are copied, so bytes after the zero land in the buffer. The expected slot
    // takes all 16 raw bytes, not only the text up to its zero.
    std::copy_n("V1.0\0tail-bytes!!", 17, version.begin());   // the raw 16 bytes are copied
    struct SlotCase {
        int64_t size;
        bool filled;
    };
    // The slot is filled only when the image reaches 0x1F7F0 bytes, the end of the slot. Shorter
    // images, including an empty one, stay unchanged and the call returns false.
    for (const SlotCase c : {SlotCase{0x1F7F0, true}, SlotCase{0x1FC00, true},
                             SlotCase{0x1F7EF, false}, SlotCase{0x2000, false}, SlotCase{0, false}}) {
        SCOPED_TRACE(c.size);
        std::vector<uint8_t> copy(static_cast<size_t>(c.size), 0xAB);
        std::vector<uint8_t> expected = copy;
        if (c.filled) std::copy_n(version.begin(), 16, expected.begin() + kVersionCopySlotOffset);
        EXPECT_EQ(FillVersionCopySlot(copy, version), c.filled);
        EXPECT_EQ(copy, expected);
    }
}

}  // namespace
}  // namespace nuv
