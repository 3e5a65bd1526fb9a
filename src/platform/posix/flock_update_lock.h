// One update at a time on Linux: an advisory lock (flock) on a lock file.
// The kernel releases it when the process ends, however it ends, so a
// killed run never leaves a stale lock behind.
#pragma once

#include <string>
#include <vector>

#include "platform/native_host.h"

namespace nuv {

class FlockUpdateLock {
public:
    FlockUpdateLock() = default;
    // Releases every lock held and removes its file.
    ~FlockUpdateLock();
    FlockUpdateLock(const FlockUpdateLock&) = delete;
    FlockUpdateLock& operator=(const FlockUpdateLock&) = delete;

    // Takes the lock on each file (created when missing) without waiting:
    // all of them, or none when one is busy or cannot be made.
    UpdateLockResult Take(const std::vector<std::string>& lockFiles);

private:
    struct Held {
        std::string path;
        int fd;
    };
    void ReleaseAll();

    std::vector<Held> held_;
};

// Where the machine's lock lives: /run/lock, the machine's folder for lock
// files, which every user may write, so a user's run and root's run see each
// other; else the user's runtime folder ($XDG_RUNTIME_DIR). Empty: neither.
std::string MachineLockFile();

// The lock file of a simulated device's file: beside it, named after its
// path as the system reaches it (links resolved), so two descriptions that
// name one flash file through different paths share one lock.
std::string LockFileFor(const std::string& guardedFile);

}  // namespace nuv
