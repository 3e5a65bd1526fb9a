#pragma once

#include <cstdint>
#include <span>

namespace nuv {

struct Frame;

// Writes exactly these bytes to "flashbin.000" in the working folder,
// replacing it. A failure goes to the trace and standard error: under "/S"
// the trace may never be saved.
void WriteReadBackDump(Frame& frame, std::span<const uint8_t> bytes);

// Removes an earlier run's dump, so that a run that fails before its own
// read-back leaves none to be mistaken for its result. A dump that stays is
// reported as a failed write is.
void RemoveReadBackDump(Frame& frame);

}  // namespace nuv
