// Windows error numbers the emulated services report besides those the
// callers test (platform/device_service_types.h).
#pragma once

#include <cstdint>

namespace nuv::sim {

constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorGenFailure = 31;
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorDeviceNotConnected = 1167;
constexpr uint32_t kErrorNoSuchDevinst = 0xE000020B;

}  // namespace nuv::sim
