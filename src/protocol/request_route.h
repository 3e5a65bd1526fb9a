// Which handle a request travels on.
#pragma once

#include <cstddef>

#include "device/device_session.h"

namespace nuv {

// Application-firmware requests use the slot MAININDEX names; a value outside
// the table reads as an empty slot.
inline DeviceHandle ApplicationHandle(const DeviceSession& session) {
    const int32_t slot = session.settings.MainIndex;
    if (slot < 0 || slot >= DeviceTable::kSlots) return 0;
    return session.deviceTable.Handles[static_cast<std::size_t>(slot)];
}

// Flash-mode requests always use slot 0.
inline DeviceHandle FlashHandle(const DeviceSession& session) { return session.deviceTable.Handles[0]; }

}  // namespace nuv
