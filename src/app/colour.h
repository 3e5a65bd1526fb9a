// Colours as the window and the operator messages use them.
#pragma once

#include <cstdint>

namespace nuv {

struct Colour {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Colour&) const = default;
};

namespace colours {
constexpr Colour kWindowText{0, 0, 0};
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kButtonFace{240, 240, 240};
constexpr Colour kRed{255, 0, 0};
constexpr Colour kGreen{0, 128, 0};
constexpr Colour kLime{0, 255, 0};
constexpr Colour kSkyBlue{166, 202, 240};
constexpr Colour kCream{255, 251, 240};
constexpr Colour kNavy{0, 0, 128};
}  // namespace colours

}  // namespace nuv
