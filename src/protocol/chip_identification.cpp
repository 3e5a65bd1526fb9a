/*
 * Maps three identification bytes to a chip class from 0 to 3 and reads those bytes by the route
 * the connection allows. A single read feeds IdentifyChip. IdentifyChipConfirmed repeats the read
 * until two consecutive answers match. IdentifyChipForUpdate picks between the two by whether the
 * family's row depends on the class.
 */
#include "protocol/chip_identification.h"

#include <array>

#include "device/device_session.h"
#include "protocol/family_traits.h"
#include "protocol/memory_reads.h"
#include "wire/wire_format.h"

namespace nuv {

ChipClass ChipClassOf(uint8_t b0, uint8_t b1, uint8_t b2) {
    // Only the high nibble of b1 counts, so 0x17 and 0x1F both give 0x10.
    const uint8_t series = b1 & 0xF0;
    // For example, 0x89, 0x15, 0x03 gives class 1, while 0x89, 0x15, 0x02 falls through to 0.
    if (b0 == 0x89 && series == 0x10 && b2 >= 3) return 1;
    if (b0 == 0x81 && series == 0x70) return 2;
    if (b0 == 0x82 && series == 0x90) return 3;
    return 0;
}

namespace {

using IdentificationBytes = std::array<uint8_t, wire::kIdentificationLength>;

std::optional<IdentificationBytes> ReadIdentificationBytes(DeviceSession& session, ConnectionState connection) {
    IdentificationBytes id{};
    bool read = false;
    // With no connection, neither branch runs, `read` stays false and the result is none.
    if (connection == ConnectionState::Application)
        read = ReadMemoryBlock(session, wire::kIdentificationAddress, id.size(), id.data());
    if (connection == ConnectionState::Flash)
        read = ReadIdentification(session, wire::kIdentificationAddress, id.data());
    if (!read) return std::nullopt;
    return id;
}

ChipClass ClassOf(const IdentificationBytes& id) { return ChipClassOf(id[0], id[1], id[2]); }

// Reads of the identification until two in a row agree.
constexpr int kConfirmingReads = 4;

}  // namespace

std::optional<ChipClass> IdentifyChip(DeviceSession& session, ConnectionState connection) {
    const std::optional<IdentificationBytes> id = ReadIdentificationBytes(session, connection);
    if (!id) return std::nullopt;
    return ClassOf(*id);
}

std::optional<ChipClass> IdentifyChipConfirmed(DeviceSession& session, ConnectionState connection) {
    std::optional<IdentificationBytes> previous;
    // The first pass never matches, because `previous` is empty. Reads A, B, B return on the third
    // read. Reads A, B, A, B end with none after four reads. Any failed read ends at once with
    // none.
    for (int read = 0; read < kConfirmingReads; ++read) {
        const std::optional<IdentificationBytes> id = ReadIdentificationBytes(session, connection);
        if (!id) return std::nullopt;
        if (previous == id) return ClassOf(*id);
        previous = id;
    }
    return std::nullopt;
}

std::optional<ChipClass> IdentifyChipForUpdate(DeviceSession& session, ConnectionState connection,
                                                wire::Family family) {
    return ChipClassMatters(family) ? IdentifyChipConfirmed(session, connection) : IdentifyChip(session, connection);
}

}  // namespace nuv
