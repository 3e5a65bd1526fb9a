#pragma once

#include <cstdint>
#include <vector>

namespace nuv {

// The update image held in memory. Size 0 means no image is loaded.
struct ImageStream {
    std::vector<uint8_t> bytes;
    // A 64-bit count: a vector never holds more than fits in it, so nothing is cut.
    int64_t Size() const { return static_cast<int64_t>(bytes.size()); }
};

}  // namespace nuv
