// libusb's error codes (its own translation of errno) as the Windows
// last-error numbers the callers know (posix/system_error_numbers.h).
#pragma once

#include <cstdint>

namespace nuv {

// 0 stays 0; anything unknown is a general failure of the device.
uint32_t WindowsErrorFromLibusb(int error);

}  // namespace nuv
