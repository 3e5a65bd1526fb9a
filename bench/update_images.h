// The 126 KB image and the older flash the update benchmarks write, and the
// process CPU clock they measure with.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

namespace nuv::bench {

constexpr size_t kImageSize = 129024;   // the 126 KB layout: 119 pages above the boot region

inline double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// An image with no erased page, so every page is programmed, and the fields
// the update checks; the device's boot region agrees with it.
inline std::vector<uint8_t> Image() {
    std::vector<uint8_t> image(kImageSize);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + i / 1024 + 1) % 0xFF;
    image[0x23] = 0x3A;
    return image;
}

inline std::vector<uint8_t> OldFlash(const std::vector<uint8_t>& image) {
    std::vector<uint8_t> flash(0x20000);
    for (size_t i = 0; i < flash.size(); ++i) flash[i] = static_cast<uint8_t>(i * 13 + 5);
    std::copy_n(image.begin(), 0x2000, flash.begin());
    return flash;
}

}  // namespace nuv::bench
