#pragma once

#include <cstdint>

namespace nuv {

struct Frame;

// Codes of our own beyond those the procedures and machines set. A
// deployment script cannot see the window, so every way a run can fail has a
// non-zero code.
namespace exit_codes {
// An error ended a start-up run: a configuration file that cannot be read or
// holds a malformed number, an image that cannot be read, a version text
// that is not a number. The error line is in the result log.
constexpr uint8_t kStartupError = 37;
// A result log could not be written (a read-only folder, a full disk). The
// reason and the log's lines went to standard error. Wins over every other
// code at the end of the process, since the log a script reads is missing.
constexpr uint8_t kResultLogUnwritable = 39;
}  // namespace exit_codes

// The process exit code at the end: kResultLogUnwritable when a result log
// was lost, then with RETURNCODETYPE 1 every non-zero ExitCode becomes 3
// (ExitCode is updated too).
uint32_t ProcessExitCode(Frame& frame);

}  // namespace nuv
