#include "ui/error_display.h"

#include "ui/program.h"

namespace nuv {

void ShowError(Program& program, const std::string& message) {
    program.host.system.WriteStderr(message + "\n");
    program.diagnosticTrace.Append(message);
    // With the window meant to be seen the operator must see it: a message
    // box, owned by the window once it is on screen (an error in FormCreate
    // comes before that). Under "/S" nothing may wait for an operator who is
    // not there.
    WindowView* view = program.host.window;
    if (view && program.form.shown) view->ShowErrorMessage(message);
}

}  // namespace nuv
