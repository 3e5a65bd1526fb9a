// When the system refuses the program a device file, or a kernel driver
// holds the sensor hub where the program cannot reach it, the operator is
// told once on standard error what it was and what is missing; the callers
// only see that the interface does not match, that a transfer failed or
// that the removal failed.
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
    // "read and write"; instance: names this appearance of the file's device
    // (its sysfs path), so that a device that comes again and is refused
    // again is named again. Each appearance is reported once per run.
    void Refused(const std::string& file, const std::string& permission, const std::string& instance = "");

    // A USB interface that a kernel driver holds without a hidraw node and
    // that the program cannot reach past the driver either. heldBy: the
    // driver(s); missing: what stands in the way.
    void Unreachable(const std::string& node, int interfaceNumber, const std::string& heldBy,
                     const std::string& missing, const std::string& instance);

    // What a refused permission needs, for the lines above.
    static std::string RuleAdvice();

private:
    bool First(const std::string& key) { return told_.insert(key).second && write_; }

    Writer write_;
    std::set<std::string> told_;
};

}  // namespace nuv
