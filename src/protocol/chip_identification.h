// The class of the microcontroller, from three identification bytes.
#pragma once

#include <cstdint>
#include <optional>

#include "device/device_state.h"
#include "wire/wire_format.h"

namespace nuv {

struct DeviceSession;

// Class of the microcontroller from its identification bytes, 0 (none special) to 3.
using ChipClass = int32_t;

// Read the way the device is connected: through its application firmware in
// an application mode, by the flash-mode request in a flash mode; without a
// connection nothing is sent. None when nothing was read (no way, or the read
// failed all its tries): callers that may take class 0 say so themselves,
// since where the class chooses the family's row, class 0 can mean a smaller
// range to write.
[[nodiscard]] std::optional<ChipClass> IdentifyChip(DeviceSession& session, ConnectionState connection);

// The same, read until two answers in a row agree (at most four reads): the
// answer carries no check of its own, and a byte spoiled on the way would
// choose another range to write that still verifies. None when a read fails
// all its tries or no two agree.
[[nodiscard]] std::optional<ChipClass> IdentifyChipConfirmed(DeviceSession& session, ConnectionState connection);

// What a firmware update reads: confirmed where the class chooses the
// family's row (ChipClassMatters), since a wrong class there chooses a range
// to write; read once elsewhere, where the class only informs.
[[nodiscard]] std::optional<ChipClass> IdentifyChipForUpdate(DeviceSession& session, ConnectionState connection,
                                                             wire::Family family);

// Class 1 to 3 for the known identification patterns, else 0.
ChipClass ChipClassOf(uint8_t b0, uint8_t b1, uint8_t b2);

}  // namespace nuv
