/*
 * Drives the page-buffer flash requests. RunPageLoop walks data one page at a time and skips
 * all-0xFF pages. For each other page it clears the buffer, loads it in kLoadChunk pieces,
 * compares the device's buffer sum with the host mirror, and only then programs the page.
 * RunReadLoop reads a range back in kReadChunk requests. A RequestTally passed to each loop
 * records whether every request went through and decides whether a failed one ends the loop: the
 * plain variants go on past failures, while the UntilFailure variants stop at the first.
 */
#include "protocol/page_programming.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "device/device_session.h"
#include "protocol/flash_requests.h"
#include "wire/wire_format.h"

namespace nuv {

namespace {

constexpr uint8_t kErased = 0xFF;

int32_t RequestsFor(int32_t length, int32_t unit) {
    // Ceiling division done in 64 bits so length + unit - 1 cannot overflow. With 1 KB pages, 2049
    // bytes give 3 requests; a zero or negative length gives 0, so the loops send nothing.
    return length <= 0 ? 0 : static_cast<int32_t>((int64_t{length} + unit - 1) / unit);
}

// The caller shows the share done; then pending window events are handled.
void ReportProgress(DeviceSession& session, const ProgressReport& progress, int64_t done, int64_t total) {
    // Whole percent, rounded down: page 3 of 8 gives 37. total is never 0 here, because both loops
    // call this only inside a loop body that needs at least one request.
    if (progress) progress(static_cast<int>(done * 100 / total));
    // Runs even when no progress callback was given.
    session.loop.HandlePendingEvents();
}

bool IsErased(const uint8_t* bytes, int32_t count) {
    return std::all_of(bytes, bytes + count, [](uint8_t b) { return b == kErased; });
}

// Whether a loop goes on after a request that failed all its attempts.
enum class OnFailure { GoOn, Stop };

// Keeps the loop's tally: whether every request went through, and whether
// the loop must end at the request that just failed.
class RequestTally {
public:
    explicit RequestTally(OnFailure onFailure) : onFailure_(onFailure) {}
    // Notes one request's result; true when the loop must end here.
    bool EndsHere(bool sent) {
        // Once false, allSent_ stays false, so a GoOn loop still reports the failure when it ends.
        allSent_ &= sent;
        return !sent && onFailure_ == OnFailure::Stop;
    }
    bool allSent() const { return allSent_; }

private:
    OnFailure onFailure_;
    bool allSent_ = true;
};

// Loads one page (count bytes, at most a page) in load chunks.
bool LoadPage(DeviceSession& session, const uint8_t* page, int32_t count, RequestTally& tally) {
    // A 1024-byte page takes 17 loads of 57 bytes and a last one of 55.
    for (int32_t offset = 0; offset < count; offset += kLoadChunk) {
        const auto chunk = static_cast<uint8_t>(std::min(kLoadChunk, count - offset));
        // With GoOn, a failed load is noted and the next chunk is still sent; with Stop, the page
        // is abandoned.
        if (tally.EndsHere(LoadPageBuffer(session, static_cast<uint16_t>(offset), chunk, page + offset)))
            return false;
    }
    return true;
}

// Host sum minus device sum; a disagreement is also written to standard output.
int32_t CompareWithMirror(DeviceSession& session, uint16_t deviceSum) {
    const PageMirror& mirror = session.pageMirror;
    // Summed over the whole mirror and truncated to 16 bits, so bytes not loaded count with what
    // ClearPageBuffer left in them.
    const auto host = static_cast<uint16_t>(std::accumulate(mirror.begin(), mirror.end(), 0u));
    const int32_t difference = int32_t{host} - int32_t{deviceSum};
    if (difference != 0) {
        char text[96];
        std::snprintf(text, sizeof text, "Checksum0: %d(%Xh)\nChecksum1: %d(%Xh)\n", int{host},
                      unsigned{host}, int{deviceSum}, unsigned{deviceSum});
        session.system.WriteStdout(text);
    }
    return difference;
}

LoopEnd RunPageLoop(DeviceSession& session, uint32_t address, int32_t length, const uint8_t* data,
                    const ProgressReport& progress, RequestTally& tally) {
    const int32_t pages = RequestsFor(length, wire::kPageSize);
    for (int32_t i = 0; i < pages; ++i) {
        ReportProgress(session, progress, int64_t{i} + 1, pages);
        const int64_t start = int64_t{i} * wire::kPageSize;
        // The last page may be short: a length of 2500 gives 3 pages, and the last holds 452
        // bytes.
        const auto count = static_cast<int32_t>(std::min<int64_t>(length - start, wire::kPageSize));
        const uint8_t* page = data + start;
        // An erased page is neither loaded nor programmed, but progress has already been reported
        // for it.
        if (IsErased(page, count)) continue;

        // Clearing first lets the bytes beyond a short page agree in both the device buffer and
        // the mirror.
        if (tally.EndsHere(ClearPageBuffer(session))) return LoopEnd::RequestFailed;
        if (!LoadPage(session, page, count, tally)) return LoopEnd::RequestFailed;
        const PageBufferSum device = PageBufferChecksum(session);
        // An unanswered checksum counts as a failed request. In GoOn mode the loop still compares
        // whatever sum the transfer left.
        if (tally.EndsHere(device.answered)) return LoopEnd::RequestFailed;
        // A disagreeing sum ends the loop in both modes, before this page is programmed.
        if (CompareWithMirror(session, device.sum) != 0) return LoopEnd::SumMismatch;
        // Always asks for a full page, so a short last page is written together with its padding.
        if (tally.EndsHere(ProgramPage(session, address + static_cast<uint32_t>(start), wire::kPageSize)))
            return LoopEnd::RequestFailed;
    }
    // In GoOn mode, this is the only place where earlier failures show.
    return tally.allSent() ? LoopEnd::Completed : LoopEnd::RequestFailed;
}

LoopEnd RunReadLoop(DeviceSession& session, uint32_t address, int32_t length, uint8_t* destination,
                    const ProgressReport& progress, RequestTally& tally) {
    const int32_t total = RequestsFor(length, kReadChunk);
    int32_t offset = 0;
    int32_t remaining = length;
    // Only full chunks run here, while more than kReadChunk bytes remain, and the rest goes in one
    // last request. For 120 bytes that means 56, 56 and then 8; progress is reported for the first
    // two only, and a read of 56 bytes or less reports none.
    for (int32_t request = 1; remaining > kReadChunk; ++request) {
        ReportProgress(session, progress, request, total);
        if (tally.EndsHere(ReadFlash(session, address + static_cast<uint32_t>(offset), kReadChunk,
                                     destination + offset)))
            return LoopEnd::RequestFailed;
        offset += kReadChunk;
        remaining -= kReadChunk;
    }
    // remaining is between 1 and kReadChunk here, so the cast to uint8_t keeps its value.
    if (remaining > 0 && tally.EndsHere(ReadFlash(session, address + static_cast<uint32_t>(offset),
                                                  static_cast<uint8_t>(remaining), destination + offset)))
        return LoopEnd::RequestFailed;
    return tally.allSent() ? LoopEnd::Completed : LoopEnd::RequestFailed;
}

}  // namespace

bool ProgramPages(DeviceSession& session, uint32_t address, int32_t length, const uint8_t* data,
                  const ProgressReport& progress) {
    RequestTally tally(OnFailure::GoOn);
    return RunPageLoop(session, address, length, data, progress, tally) == LoopEnd::Completed;
}

int32_t VerifyPageBuffer(DeviceSession& session) {
    // Compares the sum even when the transfer failed, using whatever the transfer left.
    return CompareWithMirror(session, PageBufferChecksum(session).sum);
}

bool ReadFlashRange(DeviceSession& session, uint32_t address, int32_t length, uint8_t* destination,
                    const ProgressReport& progress) {
    RequestTally tally(OnFailure::GoOn);
    return RunReadLoop(session, address, length, destination, progress, tally) == LoopEnd::Completed;
}

LoopEnd ProgramPagesUntilFailure(DeviceSession& session, uint32_t address, int32_t length,
                                 const uint8_t* data, const ProgressReport& progress) {
    RequestTally tally(OnFailure::Stop);
    return RunPageLoop(session, address, length, data, progress, tally);
}

LoopEnd ReadFlashRangeUntilFailure(DeviceSession& session, uint32_t address, int32_t length,
                                   uint8_t* destination, const ProgressReport& progress) {
    RequestTally tally(OnFailure::Stop);
    return RunReadLoop(session, address, length, destination, progress, tally);
}

}  // namespace nuv
