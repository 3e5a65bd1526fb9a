#include "ui/flash_mode_entry.h"

#include "protocol/application_requests.h"
#include "ui/device_steps.h"
#include "ui/program.h"
#include "ui/timer_roles.h"
#include "ui/window_control.h"

namespace nuv {

void EnterFlashModeAndReconnect(Program& program) {
    // Includes its 1000 ms plain sleep. Whether the device took the request
    // shows in the search for its flash mode that follows.
    static_cast<void>(EnterFlashMode(program.session));
    program.operatorMessages.Clear();
    program.operatorMessages.Append("Enter Flash Mode.");
    SetTimerEnabled(program, kUpdateMachineTimer, false);
    Connect(program, DeviceMode::Disconnect);
    WaitMs(program, program.settings.DelayMs);
    RemoveAndRescanBootDevice(program);
    ConnectApplication(program);
    SetTimerEnabled(program, kUpdateMachineTimer, true);
}

}  // namespace nuv
