#include "protocol/chip_identification.h"

#include <array>

#include "device/device_session.h"
#include "protocol/memory_reads.h"
#include "wire/wire_format.h"

namespace nuv {

ChipClass ChipClassOf(uint8_t b0, uint8_t b1, uint8_t b2) {
    const uint8_t series = b1 & 0xF0;
    if (b0 == 0x89 && series == 0x10 && b2 >= 3) return 1;
    if (b0 == 0x81 && series == 0x70) return 2;
    if (b0 == 0x82 && series == 0x90) return 3;
    return 0;
}

std::optional<ChipClass> IdentifyChip(DeviceSession& session, int32_t way) {
    std::array<uint8_t, wire::kIdentificationLength> id{};
    bool read = false;
    if (way == 1) read = ReadMemoryBlock(session, wire::kIdentificationAddress, id.size(), id.data());
    if (way == 2) read = ReadIdentification(session, wire::kIdentificationAddress, id.data());
    if (!read) return std::nullopt;
    return ChipClassOf(id[0], id[1], id[2]);
}

}  // namespace nuv
