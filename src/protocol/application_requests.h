// Requests answered by the running application firmware, on the slot that
// MAININDEX names.
#pragma once

#include <cstdint>

namespace nuv {

struct DeviceSession;

// Asks the firmware to switch to flash mode (REPORTID), then pauses 1000 ms
// so the device can show its flash-mode interface. True when the send succeeded.
[[nodiscard]] bool EnterFlashMode(DeviceSession& session);

// Where the device keeps its parameter area, as ParameterControl reports it.
struct [[nodiscard]] ParameterArea {
    uint32_t flashAddress = 0;   // eFlash address of the parameter area
    uint32_t bufferAddress = 0;  // parameter buffer in device memory
    uint8_t length = 0;          // bytes in the area
    bool answered = false;       // both transfers succeeded
};

// Selector wire::kReportParameterArea reports the parameter area,
// wire::kSaveParameterBuffer first saves the parameter buffer to eFlash.
// Fixed report ID; pauses 200 ms afterwards. After a failed fetch the fields
// hold whatever the transfer left.
ParameterArea ParameterControl(DeviceSession& session, uint8_t selector);

// Writes one byte of device memory (fixed report ID). True when the send succeeded.
[[nodiscard]] bool WriteMemoryByte(DeviceSession& session, uint32_t address, uint8_t value);

}  // namespace nuv
