// Test images: deterministic filler bytes, and sealing an image so that a
// checksum row passes it.
#pragma once

#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "image/image_checksum.h"

namespace nuv::testing {

inline std::vector<uint8_t> FilledImage(size_t size, uint32_t seed = 1) {
    std::mt19937 random(seed);
    std::vector<uint8_t> image(size);
    for (uint8_t& byte : image) byte = static_cast<uint8_t>(random());
    return image;
}

// Writes the stored checksum (big-endian) that makes the row's checksum 0.
inline void Seal(std::vector<uint8_t>& image, const ChecksumRow& row) {
    image[static_cast<size_t>(row.highPos)] = 0;
    image[static_cast<size_t>(row.lowPos)] = 0;
    const uint16_t sum = ImageChecksum(image, row);   // the stored value adds nothing yet
    const auto stored = static_cast<uint16_t>(row.storedIsSum ? sum : 0x10000 - sum);
    image[static_cast<size_t>(row.highPos)] = static_cast<uint8_t>(stored >> 8);
    image[static_cast<size_t>(row.lowPos)] = static_cast<uint8_t>(stored);
}

inline std::vector<uint8_t> SealedImage(size_t size, const ChecksumRow& row, uint32_t seed = 1) {
    std::vector<uint8_t> image = FilledImage(size, seed);
    Seal(image, row);
    return image;
}

}  // namespace nuv::testing

namespace nuv {

inline void PrintTo(const ChecksumRow& row, std::ostream* out) {
    *out << "row " << row.number << " [" << std::hex << row.start << ", " << row.end << ") at "
         << row.highPos << "/" << row.lowPos << (row.storedIsSum ? " sum" : " complement");
}

}  // namespace nuv
