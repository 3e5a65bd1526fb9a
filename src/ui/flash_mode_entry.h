// Taking the device from its application firmware to its flash mode: the
// update machine's step, and the "Enter Flash Mode" button's.
#pragma once

namespace nuv {

struct Program;

// Asks the device to enter flash mode, disconnects, waits (removing and
// rescanning where configured) and reconnects, which falls through to the
// flash mode. The update machine's timer is stopped for the waits and
// always runs again at the end.
void EnterFlashModeAndReconnect(Program& program);

}  // namespace nuv
