// The class of the microcontroller, from three identification bytes.
#pragma once

#include <cstdint>
#include <optional>

namespace nuv {

struct DeviceSession;

// Class of the microcontroller from its identification bytes, 0 (none special) to 3.
using ChipClass = int32_t;

// Way 1 reads through the application firmware, way 2 in flash mode; any
// other way sends nothing. None when nothing was read (no way, or the read
// failed all its tries): callers that may take class 0 say so themselves,
// since where the class chooses the family's row, class 0 can mean a smaller
// range to write.
[[nodiscard]] std::optional<ChipClass> IdentifyChip(DeviceSession& session, int32_t way);

// The same, read until two answers in a row agree (at most four reads): the
// answer carries no check of its own, and a byte spoiled on the way would
// choose another range to write that still verifies. None when a read fails
// all its tries or no two agree.
[[nodiscard]] std::optional<ChipClass> IdentifyChipConfirmed(DeviceSession& session, int32_t way);

// Class 1 to 3 for the known identification patterns, else 0.
ChipClass ChipClassOf(uint8_t b0, uint8_t b1, uint8_t b2);

}  // namespace nuv
