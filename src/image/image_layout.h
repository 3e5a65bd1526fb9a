// Image sizes and the offsets of the fields that the update procedures read.
// Images are written at the flash address equal to their offset, so the same
// offsets hold in the device's flash.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace nuv {

// Sizes that tell the image kinds apart.
constexpr int64_t kBlockImageSize = 1024;   // a load-code block or a parameter file
constexpr std::array<int64_t, 7> kFixedPositionSizes = {31744, 32768, 54272, 55296,
                                                        56320, 57344, 122880};
constexpr int64_t kLayout126MinSize = 129024;
constexpr int64_t kLayout126MaxSize = 131072;
constexpr int64_t kLayout190MinSize = 194560;
constexpr int64_t kLayout190MaxSize = 196608;
// The firmware update never writes more than the first 127 KB: the area above is the device's.
constexpr int64_t kFirmwareWriteLimit = 130048;

// Field offsets and lengths.
constexpr int64_t kBootRegionSize = 0x2000;
constexpr int64_t kVectorMapMarkerOffset = 0x23;
// Images that carry their version in the OEM field keep their clock byte and
// preload version 0x40 bytes earlier than the others.
constexpr int64_t kEarlyClockByteOffset = 0x47;
constexpr int64_t kClockByteOffset = 0x87;
constexpr int64_t kPreloadVersionOffset = 0x50;
constexpr int64_t kConfigWindowFirst = 0x80;     // left out of the checksum
constexpr int64_t kConfigWindowLast = 0x8F;
constexpr int64_t kVersionOffset = 0x90;
constexpr int64_t kOemVersionOffset = 0x3100;
constexpr int64_t kVersionCopySlotOffset = 0x1F7E0;  // counts as erased bytes in the checksum
constexpr int64_t kVersionCopySlotLast = 0x1F7EF;
constexpr size_t kVersionLength = 16;
constexpr size_t kOemVersionLength = 32;

// Vector-map marker values.
constexpr uint8_t kVectorMapOn = 0x3A;
constexpr uint8_t kVectorMapOff = 0x3C;
// Clock byte: bit 4 set means the internal clock.
constexpr uint8_t kInternalClockBit = 0x10;

bool IsFixedPositionSize(int64_t size);

// The configured special size in bytes, computed without overflow.
int64_t ConfiguredImageSize(int32_t specialSizeKb);

}  // namespace nuv
