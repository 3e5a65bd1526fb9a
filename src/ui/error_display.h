#pragma once

#include <string>

namespace nuv {

struct Program;

// The framework's error display. The message goes to standard error and into
// the diagnostic trace; with the window on screen a message box owned by the
// window shows it too and waits for the operator. Headless it never blocks.
void ShowError(Program& program, const std::string& message);

}  // namespace nuv
