// The POSIX backends speak to their callers in the Windows last-error numbers
// (platform/device_service_types.h): a system error is translated here, once,
// where it leaves the system.
#pragma once

#include <cstdint>

namespace nuv {

constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorNotEnoughMemory = 8;
constexpr uint32_t kErrorGenFailure = 31;
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorSemTimeout = 121;
constexpr uint32_t kErrorBusy = 170;
constexpr uint32_t kErrorDeviceNotConnected = 1167;

// The Windows number for an errno value; 0 stays 0, anything unknown is a
// general failure of the device.
uint32_t WindowsErrorFromErrno(int error);

}  // namespace nuv
