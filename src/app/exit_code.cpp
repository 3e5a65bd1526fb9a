#include "app/exit_code.h"

#include <exception>

#include "app/config_file.h"
#include "app/frame.h"

namespace nuv {

uint32_t ProcessExitCode(Frame& frame) {
    if (frame.settings.ReturnCodeType == 1 && frame.exitCode != 0) frame.exitCode = 3;
    return frame.exitCode;
}

uint32_t ProcessExitCodeBeforeStart(Host& host, uint8_t code) {
    Frame frame(host);
    frame.exitCode = code;
    try {
        ReadOneSetting(frame, "OPTION", "RETURNCODETYPE");
    } catch (const std::exception&) {
        // Unreadable: no mapping, as the start-up run would have stopped there.
    }
    return ProcessExitCode(frame);
}

}  // namespace nuv
