/*
 * Shows the version lines and runs the checks that compare the image copy against the device copy
 * before any flash change. The clock check compares only whether each side uses the internal clock
 * at the family's clock byte. The vector-table check scans offsets 4 through 0x7FF, skips five
 * listed offsets, and reports the first difference. Refuse is the shared exit for both checks: it
 * logs the line, gives back the system menu and sets the exit code. A nonzero setting turns either
 * check off.
 */
#include "procedures/firmware_checks.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "app/exit_code.h"
#include "image/image_layout.h"

namespace nuv {

namespace {

// Bytes 0 to 3 are never compared; the scan covers 4 through 0x7FF inclusive, the rest of the
// first 2 KB.
constexpr int64_t kVectorTableFirst = 4;
constexpr int64_t kVectorTableLast = 0x7FF;
// Bytes of the first 2 KB that may differ between image and device.
constexpr std::array<int64_t, 5> kIvtExempt = {0x1D, 0x1E, 0x1F, 0x87, 0x8D};

// A linear search over five entries; a full scan calls it 2044 times.
bool IvtExempt(int64_t offset) {
    for (int64_t exempt : kIvtExempt)
        if (exempt == offset) return true;
    return false;
}

void Refuse(ProcedureContext& context, const std::string& line, uint8_t exitCode) {
    context.frame.operatorMessages.Append(line);
    context.window.GiveBackSystemMenu();
    context.frame.exitCode = exitCode;
}

// Compares the decoded clock source, not the raw byte, so two different byte values that both
// decode to the same source still match.
bool ClockMatches(const FamilyTraits& traits, const FirmwareWork& work) {
    const bool image = UsesInternalClock(ByteAt(work.imageCopy, traits.clockByteOffset));
    const bool device = UsesInternalClock(ByteAt(work.deviceCopy, traits.clockByteOffset));
    return image == device;
}

// The first vector-table byte that differs, if any.
std::optional<int64_t> FirstIvtDifference(const FirmwareWork& work) {
    // The lowest differing offset wins: differences at 0x20 and 0x100 report 0x20 only.
    for (int64_t i = kVectorTableFirst; i <= kVectorTableLast; ++i)
        if (!IvtExempt(i) && ByteAt(work.imageCopy, i) != ByteAt(work.deviceCopy, i)) return i;
    return std::nullopt;
}

}  // namespace

void ShowVersionLines(ProcedureContext& context, const FamilyTraits& traits, const FirmwareWork& work) {
    LineLog& messages = context.frame.operatorMessages;
    if (traits.update.showsPreloadVersion) {
        messages.Append("Preload Code Version: " + TextOf(work.preloadVersion));
        // The clock shown is the device's, not the image's.
        const bool internal = UsesInternalClock(ByteAt(work.deviceCopy, traits.clockByteOffset));
        messages.Append(internal ? " -> Internal Clock" : " -> External Clock");
    }
    messages.Append("Old Version: " + TextOf(work.oldVersion));
    messages.Append("New Version: " + TextOf(work.newVersion) + "\n");
}

bool PassesCompatibilityChecks(ProcedureContext& context, const FamilyTraits& traits, const FirmwareWork& work) {
    const Settings& settings = context.frame.settings;
    const std::string ivtMap = " -> ENABLE_IVT_MAP_TO_FLASH: ";
    // Stdout gets only the label; the operator messages get the label with the image's state.
    context.session.system.WriteStdout(ivtMap);
    context.frame.operatorMessages.Append(ivtMap + std::string(VectorMapState(work.imageCopy)));

    // The clock check runs first, so when both checks would fail the exit code is the clock
    // mismatch.
    if (settings.NoCheckClockMatch == 0 && !ClockMatches(traits, work)) {
        Refuse(context, OutcomeLine(exit_codes::kClockMismatch), exit_codes::kClockMismatch);
        return false;
    }
    if (settings.NoCheckIvt != 0) return true;
    if (const std::optional<int64_t> at = FirstIvtDifference(work)) {
        // An offset of at most 0x7FF prints as three hex digits, so the line stays well under 64
        // bytes.
        char line[64];
        std::snprintf(line, sizeof line, "IVT Error(%Xh)(%02Xh != %02Xh).", static_cast<unsigned>(*at),
                      unsigned{ByteAt(work.imageCopy, *at)}, unsigned{ByteAt(work.deviceCopy, *at)});
        Refuse(context, line, exit_codes::kVectorTableMismatch);
        return false;
    }
    return true;
}

}  // namespace nuv
