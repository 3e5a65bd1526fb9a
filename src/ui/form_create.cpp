/*
 * Prepares the window when it is created. CreateMainWindow first starts the timers marked to run
 * at start. It then runs FormCreate through RunHandler, so an exception in FormCreate is shown and
 * does not escape.
 */
#include "ui/form_create.h"

#include "app/config_file.h"
#include "ui/event_dispatch.h"
#include "ui/program.h"
#include "ui/window_control.h"

namespace nuv {

void FormCreate(Program& program) {
    Form1& form = program.form;
    program.host.system.SetExecutionState(kKeepAwake);
    ReadDisplayKeys(program);
    const bool showTrace = program.settings.ShowTrace != 0;
    if (showTrace) form.Memo2.visible = true;
    form.caption = program.settings.ProgramName + " " + form.caption;
    form.systemMenu = false;
    form.GroupBox1.visible = false;
    form.GroupBox2.visible = false;
    form.GroupBox3.visible = false;
    // The outer height is 250, so the client area is 250 - 29 = 221. That keeps the progress bar
    // (which ends at 217) and cuts off the groups that start at 240.
    form.outerHeight = 250;
    // Image2 sits where Memo2 does and is shown only in place of the trace.
    if (!showTrace) form.Image2.visible = true;
}

void CreateMainWindow(Program& program) {
    for (int id = kTimer1; id <= kTimer5; ++id)
        if (Form1::timers[id].runsAtStart) SetTimerEnabled(program, static_cast<TimerId>(id), true);
    RunHandler(program, [&] { FormCreate(program); });
}

}  // namespace nuv
