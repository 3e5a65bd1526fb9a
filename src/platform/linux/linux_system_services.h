#pragma once

#include "platform/linux/logind_inhibitor.h"
#include "platform/posix/posix_system_services.h"

namespace nuv {

// The keep-awake request as a logind inhibitor lock (sleep and idle), held
// from a request with the system or display flag until one without them.
class LinuxSystemServices : public PosixSystemServices {
public:
    explicit LinuxSystemServices(LogindInhibitor::BusOpener opener = {}) : inhibitor_(std::move(opener)) {}

    void SetExecutionState(uint32_t flags) override;

    bool keepingAwake() const { return inhibitor_.held(); }

private:
    LogindInhibitor inhibitor_;
};

}  // namespace nuv
