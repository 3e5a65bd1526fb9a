// Files through the POSIX calls themselves, so every failure keeps its errno.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/native_file_system.h"

namespace nuv {

namespace {

std::string Reason(int error) { return error ? std::strerror(error) : "unknown error"; }

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, so that a failing close (a full disk on some file systems) is seen.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool ReadToEnd(int fd, std::string& bytes) {
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

class PosixFileSystem : public FileSystem {
public:
    PathKind KindOf(const std::string& path) override {
        struct stat info{};
        if (::stat(path.c_str(), &info) != 0)
            return errno == ENOENT || errno == ENOTDIR ? PathKind::Missing : PathKind::Other;
        if (S_ISREG(info.st_mode)) return PathKind::File;
        if (S_ISDIR(info.st_mode)) return PathKind::Folder;
        return PathKind::Other;
    }

    bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& reason) override {
        bytes.clear();
        Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (file.get() < 0) return Fail(errno, reason);
        struct stat info{};
        if (::fstat(file.get(), &info) != 0) return Fail(errno, reason);
        // A folder opens for reading here; a fifo or device would never end.
        if (S_ISDIR(info.st_mode)) return Fail(EISDIR, reason, "it is a folder");
        if (!S_ISREG(info.st_mode)) return Fail(EINVAL, reason, "not a regular file");
        try {
            if (!ReadToEnd(file.get(), bytes)) return Fail(errno, reason);
        } catch (const std::bad_alloc&) {
            bytes.clear();
            reason = "not enough memory";
            return false;
        }
        return true;
    }

    bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& reason) override {
        Descriptor file(OpenForWriting(path));
        return WriteAndClose(file, bytes, reason);
    }

    bool WriteNewFile(const std::string& path, std::string_view bytes, std::string& reason) override {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Fail(errno, reason);
        // O_EXCL: a name planted since the unlink fails the write, it is never opened.
        Descriptor file(::open(path.c_str(), kWriteFlags | O_CREAT | O_EXCL, 0666));
        return WriteAndClose(file, bytes, reason);
    }

    bool RemoveFile(const std::string& path, std::string& reason) override {
        if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
        return Fail(errno, reason);
    }

    bool ReplaceFile(const std::string& from, const std::string& to, std::string& reason) override {
        // The bytes reach the disk before the name does: after a power cut
        // `to` holds the old file or the whole new one, never an empty one.
        Descriptor file(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (file.get() < 0 || ::fsync(file.get()) != 0) return Fail(errno, reason);
        if (::rename(from.c_str(), to.c_str()) == 0) return true;
        return Fail(errno, reason);
    }

    // Each folder on the way is tried: one that is there fails harmlessly,
    // so only what the folder itself comes to counts.
    bool MakeFolders(const std::string& folder, std::string& reason) override {
        int lastError = ENOENT;
        for (std::size_t at = 1; at <= folder.size(); ++at) {
            if (at < folder.size() && folder[at] != '/') continue;
            if (::mkdir(folder.substr(0, at).c_str(), 0777) != 0) lastError = errno;
        }
        if (KindOf(folder) == PathKind::Folder) return true;
        return Fail(lastError, reason);
    }

    FolderListing ListFolder(const std::string& folder) override {
        FolderListing listing;
        const std::string path = folder.empty() ? "." : folder;
        const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), ::closedir);
        if (!dir) {
            const int error = errno;
            listing.status = error == ENOENT || error == ENOTDIR ? FolderListing::Status::Missing
                                                                 : FolderListing::Status::Unreadable;
            listing.reason = Reason(error);
            return listing;
        }
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(dir.get());
            if (!entry) break;
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            struct stat info{};
            const bool folderEntry = ::fstatat(::dirfd(dir.get()), entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
            listing.entries.push_back({name, folderEntry, name.front() == '.'});
        }
        if (errno != 0) {
            listing.status = FolderListing::Status::Unreadable;
            listing.reason = Reason(errno);
            listing.entries.clear();
        }
        return listing;
    }

private:
    static constexpr int kWriteFlags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

    static bool WriteAndClose(Descriptor& file, std::string_view bytes, std::string& reason) {
        if (file.get() < 0) return Fail(errno, reason);
        struct stat info{};
        if (::fstat(file.get(), &info) != 0) return Fail(errno, reason);
        if (!S_ISREG(info.st_mode)) return Fail(EINVAL, reason, "not a regular file");
        if (!WriteAll(file.get(), bytes)) return Fail(errno, reason);
        if (!file.Close()) return Fail(errno, reason);
        return true;
    }

    // An output never writes through a link: one in its place (left by
    // someone, or planted to make a run as root overwrite another file) is
    // replaced by the file itself, and its target is left untouched. The
    // fresh file is made with O_EXCL, which follows no link either.
    // O_NONBLOCK: a fifo in its place fails at once instead of waiting for a reader.
    static int OpenForWriting(const std::string& path) {
        const int fd = ::open(path.c_str(), kWriteFlags | O_CREAT | O_TRUNC, 0666);
        if (fd >= 0 || errno != ELOOP) return fd;
        if (::unlink(path.c_str()) != 0) return -1;
        return ::open(path.c_str(), kWriteFlags | O_CREAT | O_EXCL, 0666);
    }

    static bool Fail(int error, std::string& reason, const char* words = nullptr) {
        reason = words ? words : Reason(error);
        return false;
    }
};

}  // namespace

std::unique_ptr<FileSystem> MakeNativeFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace nuv
