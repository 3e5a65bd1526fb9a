// One update at a time on Windows: named mutexes in the global namespace, so
// runs in every session (a deployment agent's, a logged-on user's) see each
// other. The system closes a process's handles however it ends, so a killed
// run never leaves a stale lock behind.
#pragma once

#include <string>
#include <vector>

#include "platform/native_host.h"

namespace nuv {

class Win32UpdateLock {
public:
    Win32UpdateLock() = default;
    ~Win32UpdateLock();
    Win32UpdateLock(const Win32UpdateLock&) = delete;
    Win32UpdateLock& operator=(const Win32UpdateLock&) = delete;

    // Creates each named mutex; one that exists already belongs to another
    // run. All of them, or none.
    UpdateLockResult Take(const std::vector<std::string>& names);

private:
    void ReleaseAll();

    std::vector<void*> held_;
};

// "Global\NUVDravFlasher.update": the machine's devices.
std::string MachineLockName();
// The lock of a simulated device's file, named after its path as the system
// reaches it (links resolved, without case).
std::string LockNameFor(const std::string& guardedFile);

}  // namespace nuv
