/*
 * Computes the 16-bit image checksum over a row and decides whether a row can be trusted to check
 * anything. ImageChecksum adds the bytes modulo 65536, masks the configuration window, the version
 * copy slot and the two stored bytes, then adds the stored value or its negation, so a matching
 * image totals 0. PassesChecksum asks RowHoldsChecksum first, because a zero total means nothing
 * when the checksum bytes lie outside the summed span.
 */
#include "image/image_checksum.h"

#include <algorithm>

#include "image/image_layout.h"

namespace nuv {

namespace {

// Held as 16 bits so that adding it to the sum needs no widening.
constexpr uint16_t kErased = 0xFF;

bool InConfigWindow(uint64_t i) { return i >= kConfigWindowFirst && i <= kConfigWindowLast; }
bool InVersionCopySlot(uint64_t i) {
    return i >= kVersionCopySlotOffset && i <= kVersionCopySlotLast;
}

}  // namespace

uint16_t ImageChecksum(std::span<const uint8_t> image, int64_t start, int64_t end, int64_t highPos,
                       int64_t lowPos, bool storedIsSum) {
    uint16_t sum = 0;
    uint16_t stored = 0;
    const auto high = static_cast<uint64_t>(highPos);
    const auto low = static_cast<uint64_t>(lowPos);
    // Summing stops at the image's end. A negative start cast to unsigned becomes huge, so nothing
    // is summed.
    const uint64_t stop = std::min<uint64_t>(static_cast<uint64_t>(end), image.size());
    for (auto i = static_cast<uint64_t>(start); i < stop; ++i) {
        const uint8_t byte = image[i];
        // The window is tested before the checksum positions, so a checksum byte inside it would
        // add nothing; RowHoldsChecksum refuses such a row.
        if (InConfigWindow(i)) continue;
        if (i == high) {
            sum += kErased;
            stored += static_cast<uint16_t>(byte << 8);
        } else if (i == low) {
            sum += kErased;
            stored += byte;
        } else {
            sum += InVersionCopySlot(i) ? kErased : byte;
        }
    }
    // Negating makes the total 0 exactly when stored equals sum. For example, sum 0x1234 gives
    // stored 0xEDCC, and 0x1234 + 0xEDCC wraps to 0.
    if (storedIsSum) stored = static_cast<uint16_t>(0x10000 - stored);
    return static_cast<uint16_t>(sum + stored);
}

uint16_t ImageChecksum(std::span<const uint8_t> image, const ChecksumRow& row) {
    return ImageChecksum(image, row.start, row.end, row.highPos, row.lowPos, row.storedIsSum);
}

bool RowHoldsChecksum(const ChecksumRow& row, int64_t imageSize) {
    const auto summed = [&](int64_t pos) {
        // Mirrors the loop: a position counts only if the loop reaches it and does not skip it.
        return pos >= row.start && pos < row.end && !InConfigWindow(static_cast<uint64_t>(pos));
    };
    // Requiring end <= imageSize keeps the clamp in ImageChecksum from cutting the span short.
    return row.start >= 0 && row.end <= imageSize && row.highPos != row.lowPos &&
           summed(row.highPos) && summed(row.lowPos);
}

bool PassesChecksum(std::span<const uint8_t> image, const ChecksumRow& row) {
    return RowHoldsChecksum(row, static_cast<int64_t>(image.size())) && ImageChecksum(image, row) == 0;
}

}  // namespace nuv
