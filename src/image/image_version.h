// The version text that an image carries, as the window shows it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace nuv {

// The FF89 and FF52 families carry their version in the 32-byte OEM field;
// the others in the 16-byte version field.
std::string ImageVersionText(std::span<const uint8_t> image, bool familyFF89OrFF52);

// The lines to append to the operator messages: none for an empty image,
// else an empty line and "New Firmware Version: <text>\n" (the line feed
// stays part of the line).
std::vector<std::string> ImageVersionLines(std::span<const uint8_t> image, bool familyFF89OrFF52);

}  // namespace nuv
