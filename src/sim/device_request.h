// What a simulated device's firmware makes of one Set: which request it is
// and which memory it touches. The firmware and the fault rules read a
// report the same way, so a rule addresses exactly what the firmware does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sim/hub_mode.h"

namespace nuv::sim {

enum class RequestKind {
    None,   // not a request this firmware knows: echoed by the application firmware, dropped in flash mode
    Handshake,
    FlashEntry,
    ParameterControl,
    ReadMemory,
    WriteMemory,
    ClearPageBuffer,
    LoadPageBuffer,
    EraseBlocks,
    ProgramPage,
    FinishFlash,
    PageBufferChecksum,
    ReadFlash,
};

struct DeviceRequest {
    RequestKind kind = RequestKind::None;
    uint32_t address = 0;   // first byte touched
    uint32_t length = 0;    // bytes touched from address; 0 for requests without memory
    bool TouchesRange(uint32_t from, uint32_t to) const {   // [from, to)
        return length != 0 && address < to && uint64_t{address} + length > from;
    }
};

// payload: the 63 bytes after the report ID. Only the firmware running in
// mode and listening on the report ID takes a request; a memory access whose
// opcode does not fit its address is no request.
DeviceRequest ReadRequest(HubMode mode, uint8_t reportId, uint8_t applicationReportId, const uint8_t* payload);

// The request names of the description (FAULTn), upper case.
std::optional<RequestKind> RequestKindNamed(const std::string& name);
const char* RequestKindName(RequestKind kind);

}  // namespace nuv::sim
