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
    // Gives back what the program took from the machine's devices: closes
    // every device handle (an interface taken from its kernel driver goes
    // back to it) and authorises again every USB device it de-authorised.
    // The host's end does this; an exit path that skips it (a signal that
    // ends the process) calls this first, from the program's thread. Safe to
    // call more than once; nothing to do where the system does it itself.
    virtual void ReleaseDevices() {}
};

// args: the command-line arguments after the program name, as the platform
// splits and unquotes them. devices: the device services to use instead of
// the host's own (the simulated sensor hub), if any.
std::unique_ptr<NativeHost> MakeNativeHost(std::vector<std::string> args, std::optional<DeviceServices> devices);

}  // namespace nuv
