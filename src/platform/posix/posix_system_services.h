#pragma once

#include "platform/host.h"

namespace nuv {

// What every POSIX host does alike: real console output and no task to end.
// Keeping the machine awake is the host's own (linux/linux_system_services.h).
class PosixSystemServices : public SystemServices {
public:
    void LaunchProgram(const std::string&, const std::string&) override {}
    void WriteStdout(const std::string& text) override;
    void WriteStderr(const std::string& text) override;
};

}  // namespace nuv
