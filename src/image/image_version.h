// The version text that an image carries, as the window shows it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/image_fields.h"

namespace nuv {

// The text of the field that carries the family's firmware version.
std::string ImageVersionText(std::span<const uint8_t> image, FirmwareVersionField field);

// The lines to append to the operator messages: none for an empty image,
// else an empty line and "New Firmware Version: <text>\n" (the line feed
// stays part of the line).
std::vector<std::string> ImageVersionLines(std::span<const uint8_t> image, FirmwareVersionField field);

}  // namespace nuv
