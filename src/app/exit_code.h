#pragma once

#include <cstdint>

namespace nuv {

struct Frame;
struct Host;

// The codes that the start-up sequencer, the automatic machines and the frame
// set; the procedures name their own (procedures/exit_codes.h). A deployment
// script cannot see the window, so every way a run can fail has a non-zero
// code. README lists them all.
namespace exit_codes {
constexpr uint8_t kDeviceNotFound = 1;        // "Can not Find Device! - 1"
constexpr uint8_t kFlashModeNotFound = 3;     // "Can not Find Device! - 3"
constexpr uint8_t kNoImageNoDevice = 32;      // nothing chosen, and the device did not answer
constexpr uint8_t kSeveralImages = 33;        // "Not more than two update files in the same folder."
constexpr uint8_t kNoImage = 34;              // "Can not find update file." (or the board rule's text)
constexpr uint8_t kUpToDate = 35;             // "FW is up to date!"
constexpr uint8_t kStartupChecksum = 36;      // "##Checksum Error##"
// An error ended a start-up run: a configuration file that cannot be read or
// holds a malformed number, an image or image folder that cannot be read, a
// version text that is not a number. The error line is in the result log.
// Without it such a run would end with 0, as if it had succeeded.
constexpr uint8_t kStartupError = 37;
// "/S" in the Update-button way: the update waits for the operator's CTRL and
// "Update", which nobody can give to a hidden window.
constexpr uint8_t kAwaitsConfirmation = 38;
// No outcome was reached: ExitCode holds this from the process start and
// from the start of every start-up run and procedure until an outcome sets
// it, so a close request, Ctrl+C or an error that cuts a run short never
// reads as success. Only a verified result sets 0.
constexpr uint8_t kEndedBeforeResult = 40;
// The version rule found the device only in flash mode, beside several
// images: with no version to compare, none of them can be chosen.
constexpr uint8_t kNoVersionInFlashMode = 41;
// A docking re-run chose a 1 KB parameter image. The parameter machine
// cannot run beside the update machine, which would give the unit a
// flash-mode request and a firmware update with the 1 KB image.
constexpr uint8_t kParameterImageWhileDocking = 42;
// Another update was running (it holds the lock of the machine, or of the
// simulated device's files): this run ended at once, touching no device and
// no file, with one line on standard error.
constexpr uint8_t kAnotherUpdateRunning = 43;
}  // namespace exit_codes

// The process exit code at the end: with RETURNCODETYPE 1 every non-zero
// ExitCode becomes 3 (ExitCode is updated too). A result log that could not
// be written does not change it: the code is the contract, the log a record.
uint32_t ProcessExitCode(Frame& frame);

// The process exit code of a run that ended before the program started:
// RETURNCODETYPE of DRAV.ini maps it as any other (a value that cannot be
// read maps nothing, as in a run that stops at that key). Writes nothing.
uint32_t ProcessExitCodeBeforeStart(Host& host, uint8_t code);

}  // namespace nuv
