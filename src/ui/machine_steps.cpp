/*
 * Helpers shared by the update and parameter machines: the rescan tick, the not-found ending, the
 * mid-way rescan, and replacing the operator messages with a single line.
 */
#include "ui/machine_steps.h"

#include <string>

#include "ui/device_steps.h"
#include "ui/program.h"
#include "ui/run_ending.h"
#include "ui/timer_roles.h"
#include "ui/window_control.h"

namespace nuv {

// Integer division: a MaxStateCount of 9 gives 4 + 1 = 5.
int32_t HalfWayTick(const Program& program) { return program.settings.MaxStateCount / 2 + 1; }

void NotFoundEnding(Program& program, TimerId machineTimer, int state, uint8_t exitCode) {
    SetTimerEnabled(program, machineTimer, false);
    SetTimerEnabled(program, kAlarmBlinkTimer, true);
    EndRun(program, {exitCode, {"Can not Find Device! - " + std::to_string(state)}, 25});
}

void MidWayRescan(Program& program) {
    Connect(program, DeviceMode::Disconnect);
    WaitMs(program, program.settings.DelayMs);
    RemoveAndRescanBootDevice(program);
    ConnectFlash(program);
}

void ShowOnly(Program& program, const char* line) {
    program.operatorMessages.Clear();
    program.operatorMessages.Append(line);
}

}  // namespace nuv
