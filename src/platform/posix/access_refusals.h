// When the system refuses the program a device file, the operator is told
// once which file it was and which permission is missing; the callers only
// see that the interface does not match or that the removal failed.
#pragma once

#include <functional>
#include <set>
#include <string>

namespace nuv {

// The group that the udev rule in udev/ gives the sensor hub's files to.
inline constexpr const char* kDeviceGroup = "nuvdrav";

class AccessRefusals {
public:
    using Writer = std::function<void(const std::string& line)>;
    explicit AccessRefusals(Writer write) : write_(std::move(write)) {}

    // file: the refused file; permission: what the program needed, e.g.
    // "read and write". Each file is reported once per run.
    void Refused(const std::string& file, const std::string& permission);

private:
    Writer write_;
    std::set<std::string> told_;
};

}  // namespace nuv
