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

// Which family the start-up probes found (the family table's precedence decides
// between several), and whether the last flash-mode search that came to the
// DD usage found it. What either means is the family table's to say.
struct DeviceKind {
    wire::Family family = wire::Family::Default;
    bool VariantDD = false;
};

// Whether the device in flash mode repeats opcode, address and count at the
// head of its flash-read answers. Not every firmware does, so the first answer
// of a connection decides; after that, an answer that does not repeat its own
// request is taken for a stale one only on a device that repeats them.
enum class ReadFlashEcho {
    Unknown,       // no answer since the connection was made
    Repeated,
    NotRepeated,
};

// The host's copy of the device's 1 KB page buffer.
using PageMirror = std::array<uint8_t, wire::kPageSize>;

}  // namespace nuv
