/*
 * Click handlers for the form's buttons, each handing off to a shared routine. Button3 and Button5
 * first check that an image is loaded or that CTRL is held.
 */
#include "ui/manual_controls.h"

#include "ui/flash_mode_entry.h"
#include "ui/program.h"
#include "ui/update_start.h"
#include "ui/window_control.h"

namespace nuv {

void Button2Click(Program& program) { EnterFlashModeAndReconnect(program); }

void Button3Click(Program& program) {
    if (program.imageStream.bytes.empty()) {
        program.operatorMessages.Append("Please Load file first!");
        return;
    }
    // Called through procedureEntries, so a test can put an outcome in its place.
    program.procedureEntries.firmwareUpdate(program.procedures);
    program.operatorMessages.Append("Exit Flash Mode.");
}

void Button5Click(Program& program) {
    if (program.ctrlHeld == 0) return;
    StartUpdate(program);
}

void Button6Click(Program& program) { CloseMainWindow(program); }

}  // namespace nuv
