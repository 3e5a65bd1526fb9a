#pragma once

#include <cstdint>

#include "platform/hid_services.h"

namespace nuv {

struct DeviceSession;

// Attempts per transfer, and the pause after a failed one.
constexpr int kTransportAttempts = 10;
constexpr uint32_t kTransportRetryPauseMs = 100;

// Sends (send = true) or fetches one 64-byte feature report with the given
// report ID; payload holds length bytes (at most 63). Up to ten attempts.
[[nodiscard]] bool FeatureTransport(DeviceSession& session, DeviceHandle handle, bool send, uint8_t reportId,
                      uint8_t* payload, uint8_t length);

}  // namespace nuv
