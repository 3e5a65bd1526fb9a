/*
 * Sets the update machine's timer going and switches the window to its updating look; the
 * machine's ticks then run from whatever state AutoState already holds.
 */
#include "ui/update_start.h"

#include "ui/layouts.h"
#include "ui/program.h"
#include "ui/timer_roles.h"
#include "ui/window_control.h"

namespace nuv {

void StartUpdate(Program& program) {
    SetTimerEnabled(program, kUpdateMachineTimer, true);
    SetUpdatingLayout(program);
    SetTimerEnabled(program, kWarningBlinkTimer, true);
    program.operatorMessages.Clear();
    program.form.Label2.caption.clear();
}

}  // namespace nuv
