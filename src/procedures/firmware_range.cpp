/*
 * Derives the range to erase, write and compare: the image length is clamped to the write limit,
 * the start is 0 or the boot region size, and blocks counts pages from start to the rounded-up
 * end.
 */
#include "procedures/firmware_range.h"

#include <algorithm>

#include "image/image_layout.h"
#include "wire/wire_format.h"

namespace nuv {

std::optional<FirmwareRange> FirmwareRangeOf(int64_t imageSize, bool wholeImage) {
    FirmwareRange range;
    range.imageLength = static_cast<int32_t>(std::clamp<int64_t>(imageSize, 0, kFirmwareWriteLimit));
    range.start = wholeImage ? 0 : static_cast<uint32_t>(kBootRegionSize);
    // Rounds up, so an image one byte past a page boundary counts one more page.
    const int32_t pages = (range.imageLength + wire::kPageSize - 1) / wire::kPageSize;
    range.blocks = pages - static_cast<int32_t>(range.start / wire::kPageSize);
    if (range.blocks <= 0 || range.length() <= 0) return std::nullopt;
    return range;
}

}  // namespace nuv
