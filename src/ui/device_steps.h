// The device operations the window's handlers use, each connection recorded
// in the steps it allows (which the machines read) and shown in the window.
#pragma once

#include <optional>
#include <string>

#include "protocol/device_modes.h"
#include "protocol/memory_reads.h"

namespace nuv {

struct Program;

// ConnectDevice, ConnectApplicationMode and ConnectFlashMode, each shown
// with ShowConnection.
ConnectOutcome Connect(Program& program, DeviceMode mode);
ConnectOutcome ConnectApplication(Program& program);
ConnectOutcome ConnectFlash(Program& program);

// The version text of the device: 32 bytes at 0x3100 read through its
// application firmware, up to the first zero byte. None when the read
// failed: a partial or empty text would decide a version comparison wrongly.
std::optional<std::string> ReadDeviceVersionText(Program& program);

// The same text read with one try per chunk, for a caller that must not
// wait out a unit pulled off during the read: the text, or how the read failed.
struct QuickVersionRead {
    MemoryRead end = MemoryRead::TransferFailed;
    std::string text;   // when end is Read
};
QuickVersionRead ReadDeviceVersionTextOnce(Program& program);

// After a disconnection: the flash-mode device's node is removed and the
// device tree rescanned, with MSEC / 2 ms waits, when the boot hardware ID
// does not begin with "USB" and REMOVERESCAN is set.
void RemoveAndRescanBootDevice(Program& program);

// Waits with the wait helper; a negative MSEC waits as 0 ms.
void WaitMs(Program& program, int32_t ms);

}  // namespace nuv
