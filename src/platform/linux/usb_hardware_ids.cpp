/*
 * Builds the two hardware ID strings that a Windows device tree reports for a USB device, and
 * reads the 16-bit hexadecimal numbers that sysfs and udev give as text. Both are standalone
 * functions with no shared state.
 */
#include "platform/linux/usb_hardware_ids.h"

#include <cstdio>

namespace nuv {

std::vector<std::string> UsbHardwareIdList(uint16_t vendorId, uint16_t productId, uint16_t revision) {
    char withRevision[48];
    char withoutRevision[32];
    // Four upper-case hex digits per field always fit: a 36-character string plus its terminator
    // in 48 bytes. For example, vendor 0x1EE9 becomes VID_1EE9.
    std::snprintf(withRevision, sizeof withRevision, "USB\\VID_%04X&PID_%04X&REV_%04X", vendorId, productId,
                  revision);
    std::snprintf(withoutRevision, sizeof withoutRevision, "USB\\VID_%04X&PID_%04X", vendorId, productId);
    return {withRevision, withoutRevision};
}

std::optional<uint16_t> ParseHex16(const std::string& text) {
    std::string digits = text;
    while (!digits.empty() && (digits.back() == '\n' || digits.back() == ' ')) digits.pop_back();
    // At most four digits are allowed, so the sum on the accumulating line below stays under
    // 0x10000 and never wraps. For example, "10000" is refused rather than read as 0.
    if (digits.empty() || digits.size() > 4) return std::nullopt;
    uint16_t value = 0;
    for (const char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return std::nullopt;
        value = static_cast<uint16_t>(value * 16 + digit);
    }
    return value;
}

}  // namespace nuv
