// Firmware images and the old flash content they meet: filler bytes with
// the fields the firmware update reads, so each line it shows can be told
// apart from the others.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "image/image_builder.h"

namespace nuv::testing {

using Bytes = std::vector<uint8_t>;

inline void PutText(Bytes& bytes, size_t offset, const std::string& text, size_t field) {
    std::fill_n(bytes.begin() + static_cast<long>(offset), field, uint8_t{0});
    std::copy(text.begin(), text.end(), bytes.begin() + static_cast<long>(offset));
}

// An image with its vector map "On", the internal clock for the default and
// FF85 families and the external one for FF89 and FF52.
inline Bytes FirmwareImage(size_t size) {
    Bytes image = FilledImage(size, 7);
    image[0x23] = 0x3A;
    image[0x47] &= static_cast<uint8_t>(~0x10);
    image[0x87] |= 0x10;
    PutText(image, 0x50, "PRE-IMG", 16);
    PutText(image, 0x90, "NEW-VER", 16);
    if (size >= 0x3120) PutText(image, 0x3100, "OEM-NEW", 32);
    return image;
}

// What a device held before the update: the image's boot region, but its
// own preload version at 0x90, the old version in the copy slot, the old
// OEM version and other code everywhere else.
inline Bytes OldFlash(const Bytes& image, size_t flashSize = 0x20000) {
    Bytes flash = FilledImage(flashSize, 99);
    std::copy_n(image.begin(), std::min<size_t>(0x2000, image.size()), flash.begin());
    PutText(flash, 0x90, "PRELOAD-DEV", 16);
    PutText(flash, 0x1F7E0, "OLD-SLOT", 16);
    PutText(flash, 0x3100, "OEM-OLD", 32);
    return flash;
}

// The image as the update programs it on devices that keep their boot
// region: the version copy slot holds the version field.
inline Bytes WithVersionCopy(Bytes image) {
    if (image.size() >= 0x1F7F0) std::copy_n(image.begin() + 0x90, 16, image.begin() + 0x1F7E0);
    return image;
}

}  // namespace nuv::testing
