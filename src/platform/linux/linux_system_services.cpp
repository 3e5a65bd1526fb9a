#include "platform/linux/linux_system_services.h"

namespace nuv {

namespace {

// ES_SYSTEM_REQUIRED and ES_DISPLAY_REQUIRED: the flags that ask to stay awake.
constexpr uint32_t kStayAwakeFlags = 0x1 | 0x2;

}  // namespace

// Without logind the machine may sleep: said once, and the run goes on.
void LinuxSystemServices::SetExecutionState(uint32_t flags) {
    if ((flags & kStayAwakeFlags) == 0) {
        inhibitor_.Release();
        return;
    }
    std::string reason;
    if (!inhibitor_.Take(reason))
        WriteStderr("Keep-awake: logind gave no inhibitor lock (" + reason +
                    "); the machine may sleep or idle during the update.\n");
}

}  // namespace nuv
