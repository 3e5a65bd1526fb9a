// The special runs of the firmware update that the command line selects
// (SwitchMode of the run-time settings).
#pragma once

#include <cstdint>

namespace nuv::switch_mode {

constexpr int32_t kNormal = 0;
constexpr int32_t kVerifyOnly = 1;   // "/VF": read back and compare, write nothing
constexpr int32_t kEraseOnly = 2;    // "/ERASE": erase and check the range is blank

}  // namespace nuv::switch_mode
