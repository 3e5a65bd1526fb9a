#include "platform/posix/flock_update_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace nuv {

namespace {

// A lock file that another run removed or replaced between our open and our
// lock is opened again; more than a few such races in a row is a fault.
constexpr int kAttempts = 8;
constexpr const char* kLockName = "NUVDravFlasher.lock";
constexpr const char* kMachineLockFolder = "/run/lock/";

enum class Outcome { Held, Busy, Failed };

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Opens the lock file, creating it when missing, never through a link.
// Reading is all flock needs, so another user's run can open a file that
// root's made (mode 0644 whatever the umask); an existing file is opened
// without O_CREAT, which protected sticky folders refuse for others' files.
int OpenLockFile(const std::string& path, int& error) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) return fd;
        if (errno != ENOENT) break;
        fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::fchmod(fd, 0644);
            return fd;
        }
        if (errno != EEXIST) break;
    }
    error = errno;
    return -1;
}

// Locked, and still the file at path: a run that releases its lock removes
// the file, and one that locked the removed file must lock the new one.
Outcome LockOne(const std::string& path, int& fd, int& error) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        fd = OpenLockFile(path, error);
        if (fd < 0) return Outcome::Failed;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) return Outcome::Busy;
            if (error == EINTR) continue;
            return Outcome::Failed;
        }
        struct stat locked {};
        struct stat named {};
        if (::fstat(fd, &locked) == 0 && ::lstat(path.c_str(), &named) == 0 && SameFile(locked, named))
            return Outcome::Held;
        ::close(fd);
    }
    error = EAGAIN;
    return Outcome::Failed;
}

std::string WithSeparator(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

FlockUpdateLock::~FlockUpdateLock() { ReleaseAll(); }

// The file is removed while still locked, and only if it is still ours.
void FlockUpdateLock::ReleaseAll() {
    for (const Held& lock : held_) {
        struct stat locked {};
        struct stat named {};
        if (::fstat(lock.fd, &locked) == 0 && ::lstat(lock.path.c_str(), &named) == 0 && SameFile(locked, named))
            ::unlink(lock.path.c_str());
        ::close(lock.fd);
    }
    held_.clear();
}

UpdateLockResult FlockUpdateLock::Take(const std::vector<std::string>& lockFiles) {
    // One order for every run, so two runs never each hold part of the set.
    std::vector<std::string> files = lockFiles;
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    UpdateLockResult result;
    for (const std::string& path : files) {
        int fd = -1;
        int error = 0;
        const Outcome outcome = LockOne(path, fd, error);
        result.where = path;
        if (outcome == Outcome::Held) {
            held_.push_back({path, fd});
            continue;
        }
        ReleaseAll();
        result.state = outcome == Outcome::Busy ? UpdateLockState::Busy : UpdateLockState::Unavailable;
        if (outcome == Outcome::Failed) result.reason = std::strerror(error);
        return result;
    }
    return result;
}

std::string MachineLockFile() {
    const std::string shared = std::string(kMachineLockFolder) + kLockName;
    if (::access(kMachineLockFolder, W_OK | X_OK) == 0 || ::access(shared.c_str(), R_OK) == 0) return shared;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        return WithSeparator(runtime) + kLockName;
    return "";
}

std::string LockFileFor(const std::string& guardedFile) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path file = fs::absolute(guardedFile, error).lexically_normal();
    const fs::path resolved = fs::weakly_canonical(file, error);
    if (!error) file = resolved;
    return file.string() + ".lock";
}

}  // namespace nuv
