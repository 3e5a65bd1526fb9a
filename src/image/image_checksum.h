// The 16-bit image checksum.
#pragma once

#include <cstdint>
#include <span>

namespace nuv {

// Where an image's checksum is summed and stored.
struct ChecksumRow {
    int number = 0;       // 1 to 4, as the checksum rules number them
    int64_t start = 0;    // first offset summed
    int64_t end = 0;      // one past the last offset summed
    int64_t highPos = 0;  // stored checksum, big-endian: high byte here,
    int64_t lowPos = 0;   // low byte here
    bool storedIsSum = false;  // stored value equals the sum (else its two's complement)
    bool operator==(const ChecksumRow&) const = default;
};

// 0 means valid. Offsets from start to end - 1 (compared unsigned) are
// summed modulo 65536; the configuration window adds nothing, the two
// checksum bytes and the version copy slot add 0xFF each (their erased
// value). The sum stops at the image's end: nothing beyond it is read.
uint16_t ImageChecksum(std::span<const uint8_t> image, int64_t start, int64_t end, int64_t highPos,
                       int64_t lowPos, bool storedIsSum);
uint16_t ImageChecksum(std::span<const uint8_t> image, const ChecksumRow& row);

// Whether the row's range lies inside an image of this size and contains two
// distinct checksum bytes that the sum reads. A row that cannot hold its
// checksum would otherwise pass an image without checking anything.
bool RowHoldsChecksum(const ChecksumRow& row, int64_t imageSize);

// The image passes the row: the row can hold its checksum and the checksum is 0.
bool PassesChecksum(std::span<const uint8_t> image, const ChecksumRow& row);

}  // namespace nuv
