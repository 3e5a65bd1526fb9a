/*
 * Builds the four checksum rows from an image size. Each row function gives nothing when the size
 * is outside its range; otherwise it gives the span to sum and the two bytes that hold the
 * checksum. Rows 1 to 3 start summing at the end of the boot region and keep a two's-complement
 * checksum in the last two bytes of their span. Row 4 keeps the plain sum at a fixed place below
 * 32 KB.
 */
#include "image/checksum_rules.h"

#include "image/image_layout.h"

namespace nuv {

namespace {

constexpr int64_t kLayout126ChecksumEnd = 0x1F800;
constexpr int64_t kLayout190ChecksumEnd = 0x2F800;
constexpr int64_t kSpecialClassStart = 0x400;
// Fixed-position checksums: below 32 KB, or below 31 KB for the two sizes built on 31 KB.
constexpr int64_t kFixedChecksumEnd = 0x8000;
constexpr int64_t kFixedChecksumEnd31K = 0x7C00;

// The high byte goes at end - 2 and the low byte at end - 1. For row 1, which ends at 0x1F800,
// these are 0x1F7FE and 0x1F7FF.
ChecksumRow TrailingChecksum(int number, int64_t start, int64_t end, bool storedIsSum) {
    return ChecksumRow{number, start, end, end - 2, end - 1, storedIsSum};
}

}  // namespace

std::optional<ChecksumRow> ChecksumRow1(int64_t size) {
    if (size < kLayout126MinSize || size > kLayout126MaxSize) return std::nullopt;
    return TrailingChecksum(1, kBootRegionSize, kLayout126ChecksumEnd, false);
}

std::optional<ChecksumRow> ChecksumRow2(int64_t size) {
    if (size < kLayout190MinSize || size > kLayout190MaxSize) return std::nullopt;
    return TrailingChecksum(2, kBootRegionSize, kLayout190ChecksumEnd, false);
}

std::optional<ChecksumRow> ChecksumRow3(int64_t size, int32_t specialSizeKb) {
    if (size != ConfiguredImageSize(specialSizeKb)) return std::nullopt;
    // The span ends at the size itself. With specialSizeKb 64 the size is 65536, and the checksum
    // sits at 65534 and 65535.
    return TrailingChecksum(3, kBootRegionSize, size, false);
}

std::optional<ChecksumRow> ChecksumRow4(int64_t size, int32_t chipClass) {
    if (!IsFixedPositionSize(size)) return std::nullopt;
    // Chip class 0 sums from the end of the boot region at 0x2000. Any other class sums from
    // 0x400.
    const int64_t start = chipClass != 0 ? kSpecialClassStart : kBootRegionSize;
    // Only 31744 (0x7C00) and 56320 use the 31 KB place, 0x7BFE and 0x7BFF. The sum still runs to
    // the size, so for 122880 the checksum bytes lie inside the span.
    const int64_t checksumEnd =
        size == 31744 || size == 56320 ? kFixedChecksumEnd31K : kFixedChecksumEnd;
    return ChecksumRow{4, start, size, checksumEnd - 2, checksumEnd - 1, true};
}

}  // namespace nuv
