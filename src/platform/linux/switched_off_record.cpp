/*
 * Keeps the list of switched-off USB devices in one file. Save writes the whole list to a scratch
 * file beside it and renames that over the file, or removes the file for an empty list. Load reads
 * it back line by line, keeping only paths under /sys. SwitchedOffRecordFile picks where the file
 * lives from the environment and the effective user.
 */
#include "platform/linux/switched_off_record.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace nuv {

namespace {

namespace fs = std::filesystem;

constexpr const char* kTail = "NUVDravFlasher/switched-off-devices";

std::string WithSeparator(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// A path this program may write "1" below: a device under /sys, nothing that climbs out.
bool UsbDevicePath(const std::string& path) {
    // "/sys/bus/usb/devices/1-2" passes; "/sys/../etc/x" and "/etc/x" do not.
    return path.rfind("/sys/", 0) == 0 && path.find("/..") == std::string::npos &&
           path.find("/./") == std::string::npos;
}

bool WriteNew(const std::string& path, const std::string& text, std::string& reason) {
    ::unlink(path.c_str());
    // O_EXCL never follows a link, even one put there since the unlink.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // Kept before close, which may change errno.
    const int error = errno;
    const bool closed = ::close(fd) == 0;
    if (written && closed) return true;
    reason = std::strerror(written ? errno : error);
    ::unlink(path.c_str());
    return false;
}

}  // namespace

bool SwitchedOffRecord::Save(const std::vector<std::string>& syspaths, std::string& reason) const {
    if (file_.empty()) {
        reason = "no folder to keep it in";
        // With no file, saving succeeds only when there is nothing to keep.
        return syspaths.empty();
    }
    std::error_code error;
    if (syspaths.empty()) {
        // A file that is already missing is no error here.
        fs::remove(file_, error);   // a link there is removed itself
        if (error) reason = error.message();
        return !error;
    }
    fs::create_directories(fs::path(file_).parent_path(), error);
    if (error) {
        reason = error.message();
        return false;
    }
    std::string text;
    for (const std::string& path : syspaths) text += path + "\n";
    // Written beside it and renamed over it: the list is whole or the old one.
    const std::string fresh = file_ + ".new";
    if (!WriteNew(fresh, text, reason)) return false;
    fs::rename(fresh, file_, error);
    if (!error) return true;
    reason = error.message();
    ::unlink(fresh.c_str());
    return false;
}

std::vector<std::string> SwitchedOffRecord::Load() const {
    std::vector<std::string> paths;
    if (file_.empty()) return paths;
    // A missing or unreadable file reads as an empty list.
    std::ifstream in(file_);
    for (std::string line; std::getline(in, line);)
        if (UsbDevicePath(line)) paths.push_back(line);
    return paths;
}

std::string SwitchedOffRecordFile(const std::string& exeDir) {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') return WithSeparator(state) + kTail;
    // For root, /var/lib is chosen even when HOME is set; XDG_STATE_HOME still comes first.
    if (::geteuid() == 0) return std::string("/var/lib/") + kTail;
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return WithSeparator(home) + ".local/state/" + kTail;
    return exeDir + "switched-off-devices";
}

}  // namespace nuv
