#include "app/exit_code.h"

#include "app/frame.h"

namespace nuv {

uint32_t ProcessExitCode(Frame& frame) {
    if (frame.settings.ReturnCodeType == 1 && frame.exitCode != 0) frame.exitCode = 3;
    return frame.exitCode;
}

}  // namespace nuv
