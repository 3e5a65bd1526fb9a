/*
 * Drives the parameter machine one Timer3 tick at a time. The first tick shows "Finding Device
 * ...", connects in application mode and moves to waiting. Each waiting tick counts toward
 * MaxStateCount and moves on once the connection allows a parameter upgrade. The last state stops
 * the timer and runs Button4Click.
 */
#include "ui/parameter_machine.h"

#include <string>

#include "app/exit_code.h"
#include "ui/button4_click.h"
#include "ui/device_steps.h"
#include "ui/machine_steps.h"
#include "ui/program.h"
#include "ui/timer_roles.h"
#include "ui/window_control.h"

namespace nuv {

namespace {

constexpr const char* kFinding = "Finding Device ...";

void StartSearch(Program& program) {
    ShowOnly(program, kFinding);
    Connect(program, DeviceMode::Application);
    program.autoState = AutoState::WaitForDevice;
}

void WaitForDevice(Program& program) {
    ++program.stateCount;
    if (program.stateCount > program.settings.MaxStateCount)
        NotFoundEnding(program, kParameterMachineTimer, 1, exit_codes::kDeviceNotFound);
    if (program.allowedSteps.upgradeParameters) {
        program.autoState = AutoState::UpdateParameters;
        ShowOnly(program, kFinding);
    }
}

void UpdateParameters(Program& program) {
    ShowOnly(program, "Found Device!");
    // Stopping the timer first leaves no later tick to run the parameter update again.
    SetTimerEnabled(program, kParameterMachineTimer, false);
    Button4Click(program);
}

}  // namespace

void Timer3Timer(Program& program) {
    program.operatorMessages.Append("State:" + std::to_string(static_cast<int32_t>(program.autoState)));
    switch (program.autoState) {
        case AutoState::StartSearch: return StartSearch(program);
        case AutoState::WaitForDevice: return WaitForDevice(program);
        case AutoState::UpdateParameters: return UpdateParameters(program);
        default: return;
    }
}

}  // namespace nuv
