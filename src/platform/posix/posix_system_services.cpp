#include "platform/posix/posix_system_services.h"

#include <cstdio>

namespace nuv {

namespace {

// ES_SYSTEM_REQUIRED and ES_DISPLAY_REQUIRED: the flags that ask to stay awake.
constexpr uint32_t kStayAwakeFlags = 0x1 | 0x2;

}  // namespace

// Without logind the machine may sleep: said once, and the run goes on.
void PosixSystemServices::SetExecutionState(uint32_t flags) {
    if ((flags & kStayAwakeFlags) == 0) {
        inhibitor_.Release();
        return;
    }
    std::string reason;
    if (!inhibitor_.Take(reason))
        WriteStderr("Keep-awake: logind gave no inhibitor lock (" + reason +
                    "); the machine may sleep or idle during the update.\n");
}

void PosixSystemServices::WriteStdout(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void PosixSystemServices::WriteStderr(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace nuv
