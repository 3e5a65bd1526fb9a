#pragma once

#include <cstdint>

namespace nuv {

struct Frame;

// The process exit code at the end: with RETURNCODETYPE 1 every non-zero
// ExitCode becomes 3 (ExitCode is updated too).
uint32_t ProcessExitCode(Frame& frame);

}  // namespace nuv
