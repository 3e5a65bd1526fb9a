// The window model as the host's view shows it: Form1 with its two line logs
// turned into a WindowDescription, and the view attached to the program.
#pragma once

#include "platform/window_view.h"

namespace nuv {

struct Program;

// What is to be seen now. The memos' lines point into the program's logs,
// so the description is valid until the program next changes them.
WindowDescription DescribeWindow(Program& program);

// Hands the host's view (if any) the program's window from now on, lets it
// run OpenDialog1, and has the end of the session close the window.
void AttachWindowView(Program& program);

}  // namespace nuv
