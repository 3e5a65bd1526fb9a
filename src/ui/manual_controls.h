// The handlers of the manual controls: "Enter Flash Mode" (Button2),
// "Upgrade Firmware" (Button3), "Update" (Button5) and "Close" (Button6).
// Button2 and Button3 are never visible; the update machine enters flash
// mode as Button2 does, and the start-up sequencer starts the update itself
// (ui/update_start.h) when it finds the device already in flash mode.
#pragma once

namespace nuv {

struct Program;

// EnterFlashModeAndReconnect (ui/flash_mode_entry.h).
void Button2Click(Program& program);

// Runs the firmware update on the loaded image ("Please Load file first!" without one).
void Button3Click(Program& program);

// Only while CTRL is held: StartUpdate.
void Button5Click(Program& program);

void Button6Click(Program& program);

}  // namespace nuv
