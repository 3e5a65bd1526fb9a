// SHA-256 of an image, as the run report names the exact file that was used.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace nuv {

// Lower-case hex, 64 characters.
std::string Sha256Hex(std::span<const uint8_t> data);

}  // namespace nuv
