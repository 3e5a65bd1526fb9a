// The exit codes the procedures set.
#pragma once

#include <cstdint>

namespace nuv::exit_codes {

constexpr uint8_t kSuccess = 0;
constexpr uint8_t kUpdateFailed = 16;          // firmware update or load-code flow: "Failure"
constexpr uint8_t kParameterUpdateFailed = 17;
// Refusals before any flash change.
constexpr uint8_t kImageTooShort = 161;        // "Size error."
constexpr uint8_t kClockMismatch = 162;        // "Clock setting not match."
constexpr uint8_t kVectorTableMismatch = 163;  // "IVT Error(...)."
constexpr uint8_t kLoadCodeSize = 177;         // "Size error."
constexpr uint8_t kLoadCodeMagic = 178;        // no message

}  // namespace nuv::exit_codes
