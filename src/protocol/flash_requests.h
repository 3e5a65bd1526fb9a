// Requests answered by the device in flash mode: always slot 0, the flash report ID.
// A failed transfer shows only as trace lines; the callers' read-back
// comparison catches its effect. The bool results are for callers that want
// to know more; false also means a request was refused before sending.
#pragma once

#include <cstdint>

namespace nuv {

struct DeviceSession;

// Empties the device's page buffer (PageMirror becomes all 0xFF).
[[nodiscard]] bool ClearPageBuffer(DeviceSession& session);

// Loads count bytes into the page buffer at offset, mirrors them in
// PageMirror, then pauses WRITEFLASHDATADELAY ms. Refused without any change
// when count exceeds what one report holds (59) or offset + count exceeds the page.
[[nodiscard]] bool LoadPageBuffer(DeviceSession& session, uint16_t offset, uint8_t count, const uint8_t* data);

// Erases blockCount 1 KB blocks from address; pauses 5 ms.
[[nodiscard]] bool EraseBlocks(DeviceSession& session, uint32_t address, uint16_t blockCount);

// Writes the page buffer to flash at address; pauses 5 ms.
[[nodiscard]] bool ProgramPage(DeviceSession& session, uint32_t address, uint16_t length);

// Ends a verified update; the device returns to its application firmware.
[[nodiscard]] bool FinishFlash(DeviceSession& session);

// The device's 16-bit sum of its page buffer; answered is false when a
// transfer failed (the sum then holds what the transfer left).
struct PageBufferSum {
    uint16_t sum = 0;
    bool answered = false;
};
PageBufferSum PageBufferChecksum(DeviceSession& session);

// Reads count flash bytes from address into destination. Refused without
// traffic when count exceeds what one report holds (58). After a failed transfer destination holds
// whatever the transfer left; the result is then false. On a device that
// repeats opcode, address and count in its answers (read_flash_echo.h), an
// answer for another request is tried again, up to the transport's attempts;
// when none is for this one, the result is false and destination unchanged.
[[nodiscard]] bool ReadFlash(DeviceSession& session, uint32_t address, uint8_t count, uint8_t* destination);

}  // namespace nuv
