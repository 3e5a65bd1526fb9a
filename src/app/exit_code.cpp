#include "app/exit_code.h"

#include "app/config_file.h"
#include "app/frame.h"
#include "app/input_refused.h"

namespace nuv {

uint32_t ProcessExitCode(const Frame& frame) {
    // Code 3 also stands for every failure; the frame keeps the outcome
    // itself, for the run report.
    if (frame.settings.ReturnCodeType == 1 && frame.exitCode != exit_codes::kSuccess)
        return exit_codes::kFlashModeNotFound;
    return frame.exitCode;
}

uint32_t ProcessExitCodeBeforeStart(Host& host, uint8_t code) {
    Frame frame(host);
    frame.exitCode = code;
    try {
        ReadOneSetting(frame, "OPTION", "RETURNCODETYPE");
    } catch (const InputRefused&) {
        // Refused: no mapping, as the start-up run would have stopped there.
    }
    return ProcessExitCode(frame);
}

}  // namespace nuv
