#pragma once

#include <cstdint>

namespace nuv {

struct Frame;

// The codes that the start-up sequencer and the automatic machines set. The
// procedures name their own (16, 17, 161 to 178); README lists them all.
namespace exit_codes {
constexpr uint8_t kDeviceNotFound = 1;        // "Can not Find Device! - 1"
constexpr uint8_t kFlashModeNotFound = 3;     // "Can not Find Device! - 3"
constexpr uint8_t kNoImageNoDevice = 32;      // nothing chosen, and the device did not answer
constexpr uint8_t kSeveralImages = 33;        // "Not more than two update files in the same folder."
constexpr uint8_t kNoImage = 34;              // "Can not find update file." (or the board rule's text)
constexpr uint8_t kUpToDate = 35;             // "FW is up to date!"
constexpr uint8_t kStartupChecksum = 36;      // "##Checksum Error##"
// An error ended a start-up run: a malformed number in the configuration
// file, a version text that is not a number, a candidate image that cannot be
// read. Without it such a run would end with 0, as if it had succeeded.
constexpr uint8_t kStartupError = 37;
// "/S" in the Update-button way: the update waits for the operator's CTRL and
// "Update", which nobody can give to a hidden window.
constexpr uint8_t kAwaitsConfirmation = 38;
}  // namespace exit_codes

// The process exit code at the end: with RETURNCODETYPE 1 every non-zero
// ExitCode becomes 3 (ExitCode is updated too).
uint32_t ProcessExitCode(Frame& frame);

}  // namespace nuv
