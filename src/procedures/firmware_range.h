// The flash range a firmware update run erases, writes and compares.
#pragma once

#include <cstdint>
#include <optional>

namespace nuv {

struct FirmwareRange {
    int32_t imageLength = 0;   // L: the image, cut to the first 127 KB
    uint32_t start = 0;        // 0 with WholeImage, else 0x2000
    int32_t blocks = 0;        // P: 1 KB blocks from start
    int32_t length() const { return imageLength - static_cast<int32_t>(start); }
};

// None when the range would be empty: no image, or nothing above the boot
// region of a device that keeps it.
std::optional<FirmwareRange> FirmwareRangeOf(int64_t imageSize, bool wholeImage);

}  // namespace nuv
