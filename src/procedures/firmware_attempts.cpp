/*
 * Programs one firmware range and checks it, repeating the whole attempt up to the configured
 * retry count. ProgramAndVerify calls Attempt, which erases and writes as the switch mode allows,
 * reads the range back into deviceCopy, and compares it with imageCopy, or with erased bytes in
 * erase-only mode. Each step runs inside TimedStep under its ReportStep and is named in both logs.
 * A failed attempt erases the range again unless the mode only verifies, and from the second
 * attempt on, a time budget measured from the first attempt's start can stop further tries.
 */
#include "procedures/firmware_attempts.h"

#include <algorithm>
#include <span>
#include <string>

#include "app/readback_dump.h"
#include "procedures/flash_steps.h"
#include "procedures/switch_mode.h"

namespace nuv {

namespace {

using switch_mode::kEraseOnly;
using switch_mode::kVerifyOnly;

constexpr uint8_t kErased = 0xFF;

std::span<const uint8_t> RangeOf(const std::vector<uint8_t>& copy, const FirmwareRange& range) {
    // Both copies must reach at least range.start plus range.length(), which subspan requires.
    return std::span<const uint8_t>(copy).subspan(range.start, static_cast<size_t>(range.length()));
}

std::span<uint8_t> RangeOf(std::vector<uint8_t>& copy, const FirmwareRange& range) {
    return std::span<uint8_t>(copy).subspan(range.start, static_cast<size_t>(range.length()));
}

bool Erase(ProcedureContext& context, const FirmwareRange& range) {
    return TimedStep(context, ReportStep::Erase,
                 [&] { return EraseRange(context, range.start, static_cast<uint16_t>(range.blocks)); });
}

// Erase (when configured) and write, as the mode allows; false at the first
// request that failed all its attempts.
bool EraseAndWrite(ProcedureContext& context, const FirmwareWork& work, int32_t mode) {
    // In verify-only mode nothing is changed, and the attempt goes straight to the read-back.
    if (mode == kVerifyOnly) return true;
    // With NeedErase zero, the data is written onto the flash as it stands.
    if (context.frame.settings.NeedErase != 0) {
        AppendToBothLogs(context, "erase");
        if (!Erase(context, work.range)) return false;
    }
    // Erase-only mode stops before writing; Matches then expects every byte to read 0xFF.
    if (mode == kEraseOnly) return true;
    AppendToBothLogs(context, "write");
    return TimedStep(context, ReportStep::Write,
                 [&] { return WriteRange(context, work.range.start, RangeOf(work.imageCopy, work.range)); });
}

bool ReadBack(ProcedureContext& context, FirmwareWork& work, int32_t mode) {
    AppendToBothLogs(context, "read");
    if (!TimedStep(context, ReportStep::ReadBack,
               [&] { return ReadRange(context, work.range.start, RangeOf(work.deviceCopy, work.range)); }))
        return false;
    // In verify-only mode the first imageLength bytes of deviceCopy, counted from its start, are
    // dumped.
    if (mode == kVerifyOnly)
        WriteReadBackDump(context.frame, std::span<const uint8_t>(work.deviceCopy)
                                             .first(static_cast<size_t>(work.range.imageLength)));
    return true;
}

bool Matches(const FirmwareWork& work, int32_t mode) {
    const std::span<const uint8_t> device = RangeOf(work.deviceCopy, work.range);
    if (mode == kEraseOnly)
        return std::all_of(device.begin(), device.end(), [](uint8_t b) { return b == kErased; });
    const std::span<const uint8_t> image = RangeOf(work.imageCopy, work.range);
    // Both spans have the range's length, so the image span is never read past its end.
    return std::equal(device.begin(), device.end(), image.begin());
}

// A failed attempt erases the range again so the next one writes onto erased flash.
bool FailAttempt(ProcedureContext& context, const FirmwareWork& work, int32_t mode) {
    AppendToBothLogs(context, "Compare Fail.");
    // A verify-only run changed nothing, so nothing is erased again.
    if (mode == kVerifyOnly) return false;
    AppendToBothLogs(context, "Compare Fail. => erase flash");
    // The erase result is not checked: the attempt has failed either way.
    Erase(context, work.range);
    return false;
}

bool Attempt(ProcedureContext& context, FirmwareWork& work, int32_t mode) {
    // The checks short-circuit: a failed erase or write skips the read-back and the compare, and
    // any failure goes to FailAttempt.
    if (!EraseAndWrite(context, work, mode) || !ReadBack(context, work, mode) ||
        !TimedStep(context, ReportStep::Compare, [&] { return Matches(work, mode); }))
        return FailAttempt(context, work, mode);
    AppendToBothLogs(context, "Compare OK.");
    return true;
}

// Tick counts wrap at 2^32 ms; their difference stays right for 49 days.
bool TimeBudgetSpent(Clock& clock, uint32_t started) {
    // The unsigned subtraction handles the wrap: started at 0xFFFFFF00 and now at 0x00000100 gives
    // 0x200, that is 512 ms.
    return clock.TickCount() - started > kAttemptsTimeBudgetMs;
}

std::string TimeBudgetLine() {
    // The budget is shown in whole hours, by integer division.
    return "The attempts have run longer than their time budget of " +
           std::to_string(kAttemptsTimeBudgetMs / (60 * 60 * 1000)) + " hours: no further attempt.";
}

}  // namespace

bool ProgramAndVerify(ProcedureContext& context, FirmwareWork& work) {
    const int32_t mode = context.frame.runtime.SwitchMode;
    // A negative retry count still gives one attempt.
    const int64_t attempts = std::max<int64_t>(context.frame.settings.ProgramFailRetry, 0) + 1;
    Clock& clock = context.session.clock;
    const uint32_t started = clock.TickCount();
    for (int64_t attempt = 0; attempt < attempts; ++attempt) {
        // The budget is checked only before the second and later attempts, so the first always
        // runs and a running attempt is never cut short.
        if (attempt > 0 && TimeBudgetSpent(clock, started)) {
            AppendToBothLogs(context, TimeBudgetLine());
            return false;
        }
        if (Attempt(context, work, mode)) return true;
    }
    return false;
}

}  // namespace nuv
