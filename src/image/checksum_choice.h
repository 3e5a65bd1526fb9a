// Which checksum rows an image is held to when the operator loads it and
// when the start-up sequencer loads it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "image/image_checksum.h"

namespace nuv {

// Reads the device's chip class (0 to 3). Asked only for a fixed-position
// size, since reading it needs the device.
using ChipClassQuery = std::function<int32_t()>;

// What loading an image by hand allows.
struct ManualLoadOutcome {
    bool checksumError = false;        // "Checksum Error."; nothing is enabled
    bool enableFirmwareStep = false;   // "Enter Flash Mode"
    bool enableParameterStep = false;  // "Upgrade Parameters"
    bool operator==(const ManualLoadOutcome&) const = default;
};

// The checks of a manually loaded image, in their order: rows 1 and 2 for
// sizes from 129024 up, else row 3; then row 4 with the chip class read in
// flash mode. With no device matched nothing is enabled, and the checks stop
// after the first row that applied. A failed row never leaves the firmware
// step enabled.
ManualLoadOutcome CheckManuallyLoadedImage(std::span<const uint8_t> image, int32_t specialSizeKb,
                                           bool deviceMatched,
                                           const ChipClassQuery& chipClassInFlashMode);

// The one row the start-up check uses, if any: row 1 or 2 by range, else
// row 3; a fixed-position size replaces that choice with row 4 when a
// connection was attempted (connectionState not negative), with the chip
// class read in the mode of that connection.
std::optional<ChecksumRow> StartupChecksumRow(int64_t size, int32_t specialSizeKb,
                                              int32_t connectionState,
                                              const ChipClassQuery& chipClassForConnection);

// The start-up check: an image with no row counts as good.
bool PassesStartupChecksum(std::span<const uint8_t> image, int32_t specialSizeKb,
                           int32_t connectionState, const ChipClassQuery& chipClassForConnection);

}  // namespace nuv
