#pragma once

#include <cstdint>

#include "app/outcome_table.h"

namespace nuv {

struct Frame;
struct Host;

// The names of the exit codes the program sets, each read from its row of
// the outcome table (app/outcome_table.h), where the numbers are.
namespace exit_codes {
inline constexpr uint8_t kSuccess = CodeNamed("Success");
inline constexpr uint8_t kDeviceNotFound = CodeNamed("DeviceNotFound");
inline constexpr uint8_t kOptionsRefused = CodeNamed("OptionsRefused");
inline constexpr uint8_t kFlashModeNotFound = CodeNamed("FlashModeNotFound");
inline constexpr uint8_t kUpdateFailed = CodeNamed("UpdateFailed");
inline constexpr uint8_t kParameterUpdateFailed = CodeNamed("ParameterUpdateFailed");
inline constexpr uint8_t kNoImageNoDevice = CodeNamed("NoImageNoDevice");
inline constexpr uint8_t kSeveralImages = CodeNamed("SeveralImages");
inline constexpr uint8_t kNoImage = CodeNamed("NoImage");
inline constexpr uint8_t kUpToDate = CodeNamed("UpToDate");
inline constexpr uint8_t kStartupChecksum = CodeNamed("StartupChecksum");
inline constexpr uint8_t kStartupError = CodeNamed("StartupError");
inline constexpr uint8_t kAwaitsConfirmation = CodeNamed("AwaitsConfirmation");
inline constexpr uint8_t kEndedBeforeResult = CodeNamed("EndedBeforeResult");
inline constexpr uint8_t kNoVersionInFlashMode = CodeNamed("NoVersionInFlashMode");
inline constexpr uint8_t kParameterImageWhileDocking = CodeNamed("ParameterImageWhileDocking");
inline constexpr uint8_t kAnotherUpdateRunning = CodeNamed("AnotherUpdateRunning");
inline constexpr uint8_t kUpdateNotRecorded = CodeNamed("UpdateNotRecorded");
inline constexpr uint8_t kImageTooShort = CodeNamed("ImageTooShort");
inline constexpr uint8_t kClockMismatch = CodeNamed("ClockMismatch");
inline constexpr uint8_t kVectorTableMismatch = CodeNamed("VectorTableMismatch");
inline constexpr uint8_t kLoadCodeSize = CodeNamed("LoadCodeSize");
inline constexpr uint8_t kLoadCodeMagic = CodeNamed("LoadCodeMagic");
}  // namespace exit_codes

// The process exit code at the end: with RETURNCODETYPE 1 every non-zero
// ExitCode becomes 3; ExitCode itself keeps the outcome, which the run
// report states beside it. A result log that could not be written does not
// change it: the code is the contract, the log a record.
uint32_t ProcessExitCode(const Frame& frame);

// The process exit code of a run that ended before the program started:
// RETURNCODETYPE of DRAV.ini maps it as any other (a value that cannot be
// read maps nothing, as in a run that stops at that key). Writes nothing.
uint32_t ProcessExitCodeBeforeStart(Host& host, uint8_t code);

}  // namespace nuv
