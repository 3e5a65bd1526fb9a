/*
 * Tracks in ctrlHeld whether CTRL is down, from key-down and key-up events.
 */
#include "ui/form_keys.h"

#include "ui/program.h"

namespace nuv {

void FormKeyDown(Program& program, int keyCode) {
    if (keyCode == kCtrlKey) program.ctrlHeld = 1;
}

void FormKeyUp(Program& program, int keyCode) {
    if (keyCode == kCtrlKey) program.ctrlHeld = 0;
}

}  // namespace nuv
