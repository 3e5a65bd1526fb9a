#include "ui/manual_controls.h"

#include "protocol/application_requests.h"
#include "ui/device_steps.h"
#include "ui/layouts.h"
#include "ui/program.h"
#include "ui/window_control.h"

namespace nuv {

void Button2Click(Program& program) {
    // Includes its 1000 ms plain sleep. Whether the device took the request
    // shows in the search for its flash mode that follows.
    static_cast<void>(EnterFlashMode(program.session));
    program.operatorMessages.Clear();
    program.operatorMessages.Append("Enter Flash Mode.");
    SetTimerEnabled(program, kTimer1, false);
    Connect(program, DeviceMode::Disconnect);
    WaitMs(program, program.settings.DelayMs);
    RemoveAndRescanBootDevice(program);
    ConnectApplication(program);
    SetTimerEnabled(program, kTimer1, true);
}

void Button3Click(Program& program) {
    if (program.imageStream.bytes.empty()) {
        program.operatorMessages.Append("Please Load file first!");
        return;
    }
    program.procedureEntries.firmwareUpdate(program.procedures);
    program.operatorMessages.Append("Exit Flash Mode.");
}

void Button5Click(Program& program) {
    if (program.ctrlHeld == 0) return;
    SetTimerEnabled(program, kTimer1, true);
    SetUpdatingLayout(program);
    SetTimerEnabled(program, kTimer5, true);
    program.operatorMessages.Clear();
    program.form.Label2.caption.clear();
}

void Button6Click(Program& program) { CloseMainWindow(program); }

}  // namespace nuv
