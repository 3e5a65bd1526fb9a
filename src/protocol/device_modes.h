// Connecting to the sensor hub in one of its numbered modes, and the
// handshake with its application firmware.
#pragma once

#include <cstdint>

namespace nuv {

struct DeviceSession;

// The modes a connection asks for; the family table (family_traits.h) says
// which family's interfaces each one searches.
enum class DeviceMode : uint8_t {
    Leave = 0,              // closing handshake, then disconnect
    Application = 1,        // default family
    Flash = 2,              // default family, shared by the FF85 family
    ApplicationFF85 = 3,
    ApplicationFF89 = 4,
    FlashFF89 = 5,
    ApplicationFF52 = 6,
    FlashFF52 = 7,
    Disconnect = 128,       // disconnect only
};

// What a connection found, for the window's step buttons (ui/connection_buttons.h).
enum class ConnectOutcome {
    FirmwareAccepted,    // application mode, the loaded image is a firmware image for it
    ParameterAccepted,   // application mode, a 1 KB image for the parameter update
    SizeRejected,        // application mode, but the image size fits neither
    FlashMode,           // connected in a flash mode
    NotConnected,
};

// Searches the mode's interfaces, falling through from an application mode to
// its family's flash mode; leaves the outcome in the session's connection
// state and device table, and returns it. Any other mode number disconnects
// like Disconnect.
ConnectOutcome ConnectDevice(DeviceSession& session, DeviceMode mode);
// The application mode of the family the start-up probes found.
ConnectOutcome ConnectApplicationMode(DeviceSession& session);
// The flash mode of the family the start-up probes found.
ConnectOutcome ConnectFlashMode(DeviceSession& session);

// Sends the handshake string on the MAININDEX slot and reads the answer: true
// when it is echoed (expectEcho) or when it is not (!expectEcho).
[[nodiscard]] bool DeviceHandshake(DeviceSession& session, bool expectEcho);

}  // namespace nuv
