// The host the program runs on for real: implemented once per platform
// (src/platform/win32, src/platform/posix). Only the entry uses this.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace nuv {

class NativeHost {
public:
    virtual ~NativeHost() = default;
    virtual Host& host() = 0;
    // Whether standard error is a terminal the operator reads (Linux shows its
    // console view there when the window is not hidden).
    virtual bool ErrorsOnTerminal() const { return false; }
};

// args: the command-line arguments after the program name, as the platform
// splits and unquotes them. devices: the device services to use instead of
// the host's own (the simulated sensor hub), if any.
std::unique_ptr<NativeHost> MakeNativeHost(std::vector<std::string> args, std::optional<DeviceServices> devices);

}  // namespace nuv
