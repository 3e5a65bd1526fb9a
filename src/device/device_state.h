// What the connection code keeps about the attached sensor hub.
#pragma once

#include <array>
#include <cstdint>

#include "wire/wire_format.h"

namespace nuv {

// Where the last connection attempt left the device.
enum class ConnectionState : int32_t {
    NeverConnected = -1,   // no attempt since the start-up sequencer began
    NotConnected = 0,
    Application = 1,       // an application mode, whether or not the image size was accepted
    Flash = 2,             // a flash mode
};

// Which family the start-up probes found (none: the default family) and the DD variant.
struct DeviceKind {
    bool FamilyFF85 = false;
    bool FamilyFF89 = false;
    bool FamilyFF52 = false;
    bool VariantDD = false;
};

// The host's copy of the device's 1 KB page buffer.
using PageMirror = std::array<uint8_t, wire::kPageSize>;

}  // namespace nuv
