// What the HID services and the device-tree services share: the set and
// handle types, and the last-error numbers their callers test.
#pragma once

#include <cstdint>

namespace nuv {

using DeviceInfoSet = uintptr_t;    // kInvalidInfoSet: failure
constexpr DeviceInfoSet kInvalidInfoSet = ~static_cast<DeviceInfoSet>(0);

// Last-error numbers with a meaning for the callers.
constexpr uint32_t kErrorInvalidHandle = 6;
constexpr uint32_t kErrorInvalidData = 13;
constexpr uint32_t kErrorInsufficientBuffer = 122;
constexpr uint32_t kErrorNoMoreItems = 259;

}  // namespace nuv
