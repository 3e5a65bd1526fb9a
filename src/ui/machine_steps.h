// Steps the two automatic machines share.
#pragma once

#include <cstdint>

#include "ui/form_model.h"

namespace nuv {

struct Program;

// The tick at which a machine waiting for the device rescans: MAXSTATECUNT / 2 + 1.
int32_t HalfWayTick(const Program& program);

// The machine's own timer stopped, "Can not Find Device! - <state>" in large
// red letters, the alarm blinking, the result log, the exit code, and the
// window closed when FAIL of CLOSEAPP is set.
void NotFoundEnding(Program& program, TimerId machineTimer, int state, uint8_t exitCode);

// Disconnect, wait MSEC, remove and rescan where configured, then look for
// the device in flash mode.
void MidWayRescan(Program& program);

// Clears the operator messages and shows one line.
void ShowOnly(Program& program, const char* line);

}  // namespace nuv
