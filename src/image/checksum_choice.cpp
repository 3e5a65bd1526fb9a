/*
 * Chooses the checksum rows that apply to an image by its size, and decides whether a manually
 * loaded image enables the firmware and parameter steps. Row 1 and row 2 come from size alone, row
 * 3 also needs the special size in KB, and row 4 applies to fixed-position sizes and needs the
 * chip class. The chip class is taken through a callback that is called only when row 4 is needed.
 */
#include "image/checksum_choice.h"

#include "image/checksum_rules.h"
#include "image/image_layout.h"

namespace nuv {

namespace {

bool Fails(std::span<const uint8_t> image, const std::optional<ChecksumRow>& row) {
    // Having no row counts as passing.
    return row && !PassesChecksum(image, *row);
}

// Returned for any failing row, with neither step enabled.
constexpr ManualLoadOutcome kChecksumError{true, false, false};

}  // namespace

ManualLoadOutcome CheckManuallyLoadedImage(std::span<const uint8_t> image, int32_t specialSizeKb,
                                           bool deviceMatched,
                                           const ChipClassQuery& chipClassInFlashMode) {
    const auto size = static_cast<int64_t>(image.size());
    ManualLoadOutcome outcome;
    // Large images must pass rows 1 and 2; smaller ones must pass row 3 when one exists for their
    // size. A fixed-position size must also pass row 4 below. Each passing row enables the
    // firmware step only for a matched device.
    if (size >= kLayout126MinSize) {
        if (Fails(image, ChecksumRow1(size)) || Fails(image, ChecksumRow2(size))) return kChecksumError;
        if (!deviceMatched) return outcome;
        outcome.enableFirmwareStep = true;
    } else if (const auto row3 = ChecksumRow3(size, specialSizeKb)) {
        if (Fails(image, row3)) return kChecksumError;
        if (!deviceMatched) return outcome;
        outcome.enableFirmwareStep = true;
    }
    if (IsFixedPositionSize(size)) {
        if (Fails(image, ChecksumRow4(size, chipClassInFlashMode()))) return kChecksumError;
        if (!deviceMatched) return outcome;
        outcome.enableFirmwareStep = true;
    }
    // The parameter step needs an image of exactly kBlockImageSize and a matched device.
    outcome.enableParameterStep = size == kBlockImageSize && deviceMatched;
    return outcome;
}

std::optional<ChecksumRow> StartupChecksumRow(int64_t size, int32_t specialSizeKb,
                                              int32_t connectionState,
                                              const ChipClassQuery& chipClassForConnection) {
    // The first of rows 1, 2 and 3 that exists for the size is chosen. For a fixed-position size
    // with a connection state of 0 or more, row 4 replaces it, and only then is the chip class
    // asked. A negative state keeps the earlier row.
    auto row = ChecksumRow1(size);
    if (!row) row = ChecksumRow2(size);
    if (!row) row = ChecksumRow3(size, specialSizeKb);
    if (IsFixedPositionSize(size) && connectionState >= 0)
        row = ChecksumRow4(size, chipClassForConnection());
    return row;
}

bool PassesStartupChecksum(std::span<const uint8_t> image, int32_t specialSizeKb,
                           int32_t connectionState, const ChipClassQuery& chipClassForConnection) {
    const auto row = StartupChecksumRow(static_cast<int64_t>(image.size()), specialSizeKb,
                                        connectionState, chipClassForConnection);
    // An image for which no row exists passes.
    return !Fails(image, row);
}

}  // namespace nuv
