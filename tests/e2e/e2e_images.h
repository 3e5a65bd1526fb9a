// The files an end-to-end run starts from: firmware images, parameter files,
// load-code blocks and the old flash of the devices they meet.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "image/checksum_rules.h"
#include "image/image_builder.h"
#include "image/image_layout.h"

namespace nuv::testing {

using Bytes = std::vector<uint8_t>;

constexpr size_t kFlashSize = 0x20000;
constexpr size_t kImageSize = static_cast<size_t>(kLayout126MinSize);

inline void PutText(Bytes& bytes, int64_t offset, size_t field, const std::string& text) {
    std::fill_n(bytes.begin() + offset, field, uint8_t{0});
    std::copy_n(text.begin(), std::min(text.size(), field), bytes.begin() + offset);
}

// Bytes [from, to) of an image that hold one value, as the zero- or
// 0xFF-filled areas of real firmware do.
struct FilledArea {
    size_t from = 0;
    size_t to = 0;
    uint8_t value = 0;
};

// A valid firmware image: the same code for every version (so one old flash
// fits them all), the version in the version and OEM version fields. The
// 126 KB layout, or a fixed-position size checked as for a chip of class 1.
inline Bytes Firmware(const std::string& version, size_t size = kImageSize,
                      const std::vector<FilledArea>& areas = {}) {
    Bytes image = FilledImage(size, 1);
    for (const FilledArea& area : areas)
        std::fill(image.begin() + static_cast<long>(area.from), image.begin() + static_cast<long>(area.to), area.value);
    PutText(image, kVersionOffset, kVersionLength, version);
    PutText(image, kOemVersionOffset, kOemVersionLength, version);
    const auto row = ChecksumRow1(static_cast<int64_t>(size));
    Seal(image, row ? *row : *ChecksumRow4(static_cast<int64_t>(size), 1));
    return image;
}

// A device's flash holding an older firmware that image can update: the
// image's boot region, the version in the OEM field and the version copy slot.
inline Bytes OldFlash(const Bytes& image, const std::string& version) {
    Bytes flash = FilledImage(kFlashSize, 2);
    std::copy_n(image.begin(), kBootRegionSize, flash.begin());
    PutText(flash, kVersionCopySlotOffset, kVersionLength, version);
    PutText(flash, kOemVersionOffset, kOemVersionLength, version);
    return flash;
}

inline Bytes WithByte(Bytes bytes, size_t offset, uint8_t value) {
    bytes[offset] = value;
    return bytes;
}

// A 1 KB parameter file: marker 0x80 0x51 and the area's size.
inline Bytes ParameterFile(uint16_t size, uint8_t first = 0x80) {
    Bytes file = FilledImage(1024, 3);
    file[0] = first;
    file[1] = 0x51;
    file[2] = static_cast<uint8_t>(size);
    file[3] = static_cast<uint8_t>(size >> 8);
    return file;
}

// A 1 KB load-code block for its address, its whole length written.
inline Bytes LoadCodeBlock(uint16_t address) {
    Bytes block = FilledImage(1024, 4);
    block[0] = 0x10;
    block[1] = 0x89;
    block[2] = 0x00;
    block[3] = 0x04;
    block[4] = static_cast<uint8_t>(address);
    block[5] = static_cast<uint8_t>(address >> 8);
    return block;
}

inline Bytes Slice(const Bytes& bytes, size_t from, size_t to) {
    return Bytes(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(to));
}

// What a write leaves at an address.
struct FlashPatch {
    size_t address = 0;
    Bytes bytes;
};

// The image as an update writes it on a device that keeps its boot region:
// from 0x2000, with the version copy slot holding the version field.
inline FlashPatch Written(Bytes image) {
    std::copy_n(image.begin() + kVersionOffset, kVersionLength, image.begin() + kVersionCopySlotOffset);
    return {kBootRegionSize, Slice(image, kBootRegionSize, image.size())};
}

// The whole image from 0, as written to devices without a kept boot region.
inline FlashPatch WrittenWhole(const Bytes& image) { return {0, image}; }

// The update's range, erased.
inline FlashPatch Erased(size_t from = kBootRegionSize, size_t to = kImageSize) {
    return {from, Bytes(to - from, 0xFF)};
}

inline Bytes Patched(Bytes flash, const std::vector<FlashPatch>& patches) {
    for (const FlashPatch& patch : patches) std::copy(patch.bytes.begin(), patch.bytes.end(), flash.begin() + patch.address);
    return flash;
}

}  // namespace nuv::testing
