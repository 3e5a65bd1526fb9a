// Programming flash one 1 KB page at a time through the device's page
// buffer, and reading it back. Both loops report their progress and then
// handle pending window events, once per page or full read request.
#pragma once

#include <cstdint>
#include <functional>

namespace nuv {

struct DeviceSession;

// Receives the share done, 0 to 100, before the events are handled; the
// procedures show it on the progress bar.
using ProgressReport = std::function<void(int percent)>;

constexpr int kLoadChunk = 57;
constexpr int kReadChunk = 56;

// Programs length bytes of data from address on. All-0xFF pages are skipped;
// a partial last page is programmed as a whole page padded with 0xFF. Stops
// at the first page whose buffer sum disagrees. data must hold length bytes.
// True when every page that needed it was loaded, agreed and programmed
// without a failed transfer; the read-back comparison stays the real check.
[[nodiscard]] bool ProgramPages(DeviceSession& session, uint32_t address, int32_t length, const uint8_t* data,
                  const ProgressReport& progress = {});

// Compares the device's page-buffer sum with PageMirror's: host sum minus
// device sum, 0 when they agree. A disagreement is also written to standard output.
int32_t VerifyPageBuffer(DeviceSession& session);

// Reads length bytes from address into destination, which must hold length
// bytes. True when every read request went through; after a failed one the
// destination holds whatever the transfer left.
[[nodiscard]] bool ReadFlashRange(DeviceSession& session, uint32_t address, int32_t length, uint8_t* destination,
                    const ProgressReport& progress = {});

// How a loop that stops at the first failed request ended.
enum class LoopEnd {
    Completed,      // every request went through (and every page's buffer sum agreed)
    SumMismatch,    // a page's buffer sum disagreed: it and the later pages were not programmed
    RequestFailed,  // a request failed all its attempts; nothing was sent after it
};

// The same loops for the update procedures: the same requests, progress and
// pumping, but a request that failed all its attempts ends the loop, so a
// device that went away costs one request's attempts, not every remaining
// one's. A read whose send failed counts as failed even when its fetch got
// an answer: that answer is the one before.
LoopEnd ProgramPagesUntilFailure(DeviceSession& session, uint32_t address, int32_t length,
                                 const uint8_t* data, const ProgressReport& progress = {});
LoopEnd ReadFlashRangeUntilFailure(DeviceSession& session, uint32_t address, int32_t length,
                                   uint8_t* destination, const ProgressReport& progress = {});

}  // namespace nuv
