#include "ui/error_display.h"

#include "ui/program.h"

namespace nuv {

void ShowError(Program& program, const std::string& message) {
    program.host.system.WriteStderr(message + "\n");
    program.diagnosticTrace.Append(message);
}

}  // namespace nuv
