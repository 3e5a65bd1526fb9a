#pragma once

#include <string>

namespace nuv {

struct Program;

// The framework's error display. The message goes to standard error and into
// the diagnostic trace; unless the window is hidden ("/S") a message box,
// owned by the window once it is on screen, shows it too and waits for the
// operator. Headless it never blocks.
void ShowError(Program& program, const std::string& message);

}  // namespace nuv
