// The host the program runs on for real: implemented once per platform
// (src/platform/win32, src/platform/posix). Only the entry uses this.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/own_files.h"

namespace nuv {

enum class UpdateLockState {
    Held,          // this process holds the lock until its host is destroyed
    Busy,          // another process holds it: another update is running
    Unavailable,   // the lock could not be made (no folder for it, no rights)
};

struct UpdateLockResult {
    UpdateLockState state = UpdateLockState::Held;
    std::string where;    // the lock file or object that was tried
    std::string reason;   // Unavailable: the system's words
};

class NativeHost {
public:
    virtual ~NativeHost() = default;
    virtual Host& host() = 0;
    // One update at a time. Takes, without waiting, the lock that guards the
    // machine's devices (guarded empty) or the given files (the simulated
    // hub's), and holds it until the host is destroyed; the system releases
    // it however the process ends. Several files are taken all or none.
    virtual UpdateLockResult LockUpdates(const std::vector<std::string>& guarded) = 0;
    // What the program keeps for itself on this machine: the running
    // executable, the folder it keeps its state in between runs (the version
    // records among it), and the files of the update locks, the machine's and
    // those of the guarded files. Empty where nothing lies in files.
    virtual OwnFiles OwnFilesOf(const std::vector<std::string>& guarded) const {
        static_cast<void>(guarded);
        return {};
    }
    // Undoes what a run that was killed left on the machine's devices (on
    // Linux: USB devices it de-authorised). Only while the machine's lock is held.
    virtual void RecoverDevices() {}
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
