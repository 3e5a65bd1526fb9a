// USB identities in the form the Windows device tree gives them, so that the
// configured hardware IDs and the revision rule read the same on Linux.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nuv {

// "USB\VID_vvvv&PID_pppp&REV_rrrr", then "USB\VID_vvvv&PID_pppp" (upper-case hex).
std::vector<std::string> UsbHardwareIdList(uint16_t vendorId, uint16_t productId, uint16_t revision);

// A 16-bit number from the hexadecimal text of sysfs or udev ("1ee9", "0100",
// "100"); nothing for empty, malformed or too large text.
std::optional<uint16_t> ParseHex16(const std::string& text);

}  // namespace nuv
