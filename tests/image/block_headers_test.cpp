/*
 * Tests the checks on two kinds of single-page block: a load-code block, which carries a two-byte
 * marker, a little-endian length and a little-endian target address, and a parameter file, which
 * carries a different marker and a little-endian size. Block builds an image of filler bytes whose
 * first six bytes form the header. Each table then runs one image per case through
 * CheckLoadCodeBlock or CheckParameterFile and compares the verdict. This shows each refusal
 * reason on an image that is otherwise acceptable.
 */
#include "image/block_headers.h"

#include <gtest/gtest.h>

#include <vector>

namespace nuv {
namespace {

// The filler 0xC3 keeps the bytes after the header non-zero. word2 and word4 are written low byte
// first, so word2 0x0400 becomes the bytes 0x00, 0x04 at offsets 2 and 3. An image shorter than
// six bytes keeps only the header bytes that fit.
std::vector<uint8_t> Block(size_t size, uint8_t b0, uint8_t b1, uint16_t word2, uint16_t word4 = 0) {
    std::vector<uint8_t> image(size, 0xC3);
    const uint8_t header[] = {b0, b1, static_cast<uint8_t>(word2), static_cast<uint8_t>(word2 >> 8),
                              static_cast<uint8_t>(word4), static_cast<uint8_t>(word4 >> 8)};
    for (size_t i = 0; i < sizeof header && i < size; ++i) image[i] = header[i];
    return image;
}

// Marker bytes 0x10 0x89, then the length at offset 2 and the address at offset 4.
std::vector<uint8_t> LoadCode(size_t size, uint16_t length, uint16_t address) {
    return Block(size, 0x10, 0x89, length, address);
}

TEST(LoadCodeBlock, HeaderFieldsAreLittleEndian) {
    // The length 0x0400 and address 0x1C00 are stored as 00 04 and 00 1C, so reading them back
    // unchanged proves the little-endian order.
    const LoadCodeHeader header = ReadLoadCodeHeader(LoadCode(1024, 0x0400, 0x1C00));
    EXPECT_EQ(header.magic, kLoadCodeMagic);
    EXPECT_EQ(header.length, 0x0400);
    EXPECT_EQ(header.address, 0x1C00);
    // In a three-byte image, the missing high byte of the length and the whole missing address
    // read as 0 rather than failing.
    const LoadCodeHeader cut = ReadLoadCodeHeader(std::vector<uint8_t>{0x10, 0x89, 0x05});
    EXPECT_EQ(cut.length, 0x0005);
    EXPECT_EQ(cut.address, 0);
}

TEST(LoadCodeBlock, BlocksThatWouldDamageFlashAreRefused) {
    struct BlockCase {
        const char* name;
        std::vector<uint8_t> image;
        LoadCodeVerdict expected;
    };
    // Empty images and images over 1024 bytes are NotOnePage, but a one-byte image gets as far as
    // the marker check. The length must be non-zero and fit both the 1024-byte page and the file.
    // The address must be a multiple of 0x400: 0x1E00 is 7.5 pages and is refused, while 0xFC00 is
    // page 63 and is accepted.
    const BlockCase cases[] = {
        {"whole page", LoadCode(1024, 0x400, 0x1C00), LoadCodeVerdict::Accepted},
        {"short file, length within it", LoadCode(500, 500, 0), LoadCodeVerdict::Accepted},
        {"empty", {}, LoadCodeVerdict::NotOnePage},
        {"more than one page", LoadCode(1025, 0x400, 0x1C00), LoadCodeVerdict::NotOnePage},
        {"parameter file", Block(1024, 0x80, 0x51, 200), LoadCodeVerdict::WrongMagic},
        {"magic in the wrong byte order", Block(1024, 0x89, 0x10, 0x400), LoadCodeVerdict::WrongMagic},
        {"one byte", std::vector<uint8_t>{0x10}, LoadCodeVerdict::WrongMagic},
        {"length past the page", LoadCode(1024, 0x401, 0x1C00), LoadCodeVerdict::LengthBeyondBlock},
        {"length past the file", LoadCode(500, 501, 0), LoadCodeVerdict::LengthBeyondBlock},
        {"largest length", LoadCode(1024, 0xFFFF, 0), LoadCodeVerdict::LengthBeyondBlock},
        {"length 0 would erase a page and write nothing", LoadCode(1024, 0, 0x2000), LoadCodeVerdict::NothingToWrite},
        {"address inside a page", LoadCode(1024, 0x10, 0x1C01), LoadCodeVerdict::AddressOffPage},
        {"address on half a page", LoadCode(1024, 0x10, 0x1E00), LoadCodeVerdict::AddressOffPage},
        {"last page", LoadCode(1024, 0x400, 0xFC00), LoadCodeVerdict::Accepted},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckLoadCodeBlock(c.image), c.expected);
    }
}

// LoadCodeLengthFits compares only the length with the file size and with 1024. It ignores the
// address (0x1234 is off a page boundary) and accepts length 0, both of which CheckLoadCodeBlock
// refuses. A 2048-byte file with length 2048 still fails on the page cap.
TEST(LoadCodeBlock, LengthFitsForByteWrites) {
    EXPECT_TRUE(LoadCodeLengthFits(LoadCode(1024, 1024, 0x1234)));   // no page erase there
    EXPECT_TRUE(LoadCodeLengthFits(LoadCode(1024, 0, 0)));
    EXPECT_FALSE(LoadCodeLengthFits(LoadCode(1024, 1025, 0)));
    EXPECT_FALSE(LoadCodeLengthFits(LoadCode(2048, 2048, 0)));     // never more than a page
    EXPECT_FALSE(LoadCodeLengthFits(LoadCode(100, 101, 0)));
}

TEST(ParameterFile, HeaderAndSizeChecksInOrder) {
    struct ParameterCase {
        const char* name;
        std::vector<uint8_t> image;
        int64_t deviceLength;
        ParameterFileVerdict expected;
    };
    // The marker must be 0x80 then 0x51, and the load-code marker is refused even with a matching
    // size. The size in the header must equal deviceLength exactly; 0 is allowed. The bytes 02 01
    // read as 0x0102, so they do not match 0x0201.
    const ParameterCase cases[] = {
        {"matching size", Block(1024, 0x80, 0x51, 200), 200, ParameterFileVerdict::Accepted},
        {"whole file", Block(1024, 0x80, 0x51, 1024), 1024, ParameterFileVerdict::Accepted},
        {"size 0", Block(1024, 0x80, 0x51, 0), 0, ParameterFileVerdict::Accepted},
        {"device reports another size", Block(1024, 0x80, 0x51, 200), 201, ParameterFileVerdict::SizeMismatch},
        {"size field is little-endian", Block(1024, 0x80, 0x51, 0x0102), 0x0201, ParameterFileVerdict::SizeMismatch},
        {"marker bytes swapped", Block(1024, 0x51, 0x80, 200), 200, ParameterFileVerdict::NotParameterFile},
        {"load-code block", Block(1024, 0x10, 0x89, 200), 200, ParameterFileVerdict::NotParameterFile},
        {"empty", {}, 0, ParameterFileVerdict::NotParameterFile},
        // The device and the file agree on more than the file holds.
        {"size past the file", Block(1024, 0x80, 0x51, 2000), 2000, ParameterFileVerdict::SizeBeyondFile},
    };
    for (const ParameterCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckParameterFile(c.image, c.deviceLength), c.expected);
    }
    // ParameterFileSize reads the same field as the check: bytes 02 01 at offsets 2 and 3 give
    // 0x0102.
    EXPECT_EQ(ParameterFileSize(Block(1024, 0x80, 0x51, 0x0102)), 0x0102);
}

}  // namespace
}  // namespace nuv
