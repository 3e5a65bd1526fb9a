/*
 * Turns one Set report's payload into a DeviceRequest according to the mode the simulated hub runs
 * in. ReadRequest hands application-mode reports on the application report ID to
 * ApplicationRequest and flash-mode reports on the flash report ID to FlashModeRequest; everything
 * else is a None request. Memory reads and writes pass through MemoryAccess, which keeps a request
 * only when its opcode is the one the wire helpers give for its address. The address and length
 * taken here are what TouchesRange later tests, and kNames maps kinds to and from the
 * description's names.
 */
#include "sim/device_request.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "wire/wire_format.h"

namespace nuv::sim {

using namespace wire;

namespace {

// None has no row, so RequestKindNamed never yields it and RequestKindName falls back to "NONE"
// for it.
constexpr std::pair<const char*, RequestKind> kNames[] = {
    {"HANDSHAKE", RequestKind::Handshake},     {"FLASHENTRY", RequestKind::FlashEntry},
    {"PARAMETER", RequestKind::ParameterControl}, {"READMEMORY", RequestKind::ReadMemory},
    {"WRITEMEMORY", RequestKind::WriteMemory}, {"CLEAR", RequestKind::ClearPageBuffer},
    {"LOAD", RequestKind::LoadPageBuffer},     {"ERASE", RequestKind::EraseBlocks},
    {"PROGRAM", RequestKind::ProgramPage},     {"FINISH", RequestKind::FinishFlash},
    {"CHECKSUM", RequestKind::PageBufferChecksum}, {"READFLASH", RequestKind::ReadFlash},
};

DeviceRequest Addressed(RequestKind kind, const uint8_t* payload) {
    // Byte 0 is the opcode, bytes 1 to 3 the address, byte 4 the count, capped at kMaxReadCount.
    const uint32_t count = std::min<uint32_t>(payload[4], kMaxReadCount);
    return {kind, GetAddress24(payload + 1), count};
}

// A memory access is taken only with the opcode its address asks for.
DeviceRequest MemoryAccess(const uint8_t* payload) {
    const uint32_t address = GetAddress24(payload + 1);
    const uint8_t opcode = payload[0];
    // An opcode that matches neither helper's opcode for this address gives a None request.
    if (opcode == ReadMemoryOpcode(address)) return Addressed(RequestKind::ReadMemory, payload);
    if (opcode == WriteMemoryOpcode(address)) return Addressed(RequestKind::WriteMemory, payload);
    return {};
}

bool IsMemoryOpcode(uint8_t opcode) {
    return opcode == kReadMemory || opcode == kReadMemoryHigh || opcode == kWriteMemory || opcode == kWriteMemoryHigh;
}

DeviceRequest ApplicationRequest(const uint8_t* payload) {
    if (IsMemoryOpcode(payload[0])) return MemoryAccess(payload);
    switch (payload[0]) {
        case kEnterFlashMode: return {RequestKind::FlashEntry};
        case kParameterControl: return {RequestKind::ParameterControl};
        default: break;
    }
    // Tried only when the first byte is no known opcode; compares the payload's leading bytes with
    // kHandshakeString.
    if (std::memcmp(payload, kHandshakeString.data(), kHandshakeString.size()) == 0) return {RequestKind::Handshake};
    return {};
}

DeviceRequest FlashModeRequest(const uint8_t* payload) {
    const uint32_t address = GetAddress24(payload + 1);
    switch (payload[0]) {
        case kClearPageBuffer: return {RequestKind::ClearPageBuffer};
        case kLoadPageBuffer: return {RequestKind::LoadPageBuffer};
        case kEraseBlocks: {
            // The start is rounded down to its page and the 16-bit count is taken as pages; an
            // address of 3 pages plus 5 bytes starts at exactly 3 pages.
            const uint32_t start = address - address % kPageSize;
            return {RequestKind::EraseBlocks, start, uint32_t{GetCount16(payload + 4)} * kPageSize};
        }
        case kProgramPage:
            // The address is kept as sent, while the length is capped at one page.
            return {RequestKind::ProgramPage, address, std::min<uint32_t>(GetCount16(payload + 4), kPageSize)};
        case kFinishFlash: return {RequestKind::FinishFlash};
        case kPageBufferChecksum: return {RequestKind::PageBufferChecksum};
        case kReadFlash: return Addressed(RequestKind::ReadFlash, payload);
        // In flash mode memory reads are taken but memory writes fall to the default and give
        // None.
        case kReadMemory:
        case kReadMemoryHigh: return MemoryAccess(payload);
        default: return {};
    }
}

}  // namespace

DeviceRequest ReadRequest(HubMode mode, uint8_t reportId, uint8_t applicationReportId, const uint8_t* payload) {
    if (mode == HubMode::Application && reportId == applicationReportId) return ApplicationRequest(payload);
    // A report on any other ID, or in any other mode, gives None.
    if (mode == HubMode::Flash && reportId == kFlashReportId) return FlashModeRequest(payload);
    return {};
}

std::optional<RequestKind> RequestKindNamed(const std::string& name) {
    for (const auto& [text, kind] : kNames)
        if (name == text) return kind;
    return std::nullopt;
}

const char* RequestKindName(RequestKind kind) {
    for (const auto& [text, k] : kNames)
        if (k == kind) return text;
    return "NONE";
}

}  // namespace nuv::sim
