#pragma once

#include "platform/host.h"
#include "platform/posix/logind_inhibitor.h"

namespace nuv {

// The keep-awake request as a logind inhibitor lock (sleep and idle), held
// from a request with the system or display flag until one without them;
// no task to end on this host; real console output.
class PosixSystemServices : public SystemServices {
public:
    explicit PosixSystemServices(LogindInhibitor::BusOpener opener = {}) : inhibitor_(std::move(opener)) {}

    void SetExecutionState(uint32_t flags) override;
    void LaunchProgram(const std::string&, const std::string&) override {}
    void WriteStdout(const std::string& text) override;
    void WriteStderr(const std::string& text) override;

    bool keepingAwake() const { return inhibitor_.held(); }

private:
    LogindInhibitor inhibitor_;
};

}  // namespace nuv
