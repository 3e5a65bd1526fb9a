/*
 * Builds the Linux host. One object owns the clock, event loop, file system, profile reader,
 * record store, system services, HID and device-tree services and the update lock, and it hands
 * references to them inside a Host. Members are declared so that each exists before whatever
 * refers to it. ReleaseDevices and RecoverDevices pass device cleanup on to the HID and udev
 * services. Device services given by the caller replace the HID and udev ones in the Host.
 */
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_record_store.h"
#include "platform/ini_profile_reader.h"
#include "platform/linux/access_refusals.h"
#include "platform/linux/linux_hid_services.h"
#include "platform/linux/linux_system_services.h"
#include "platform/linux/state_folder.h"
#include "platform/linux/switched_off_record.h"
#include "platform/linux/udev_device_tree_services.h"
#include "platform/native_file_system.h"
#include "platform/native_host.h"
#include "platform/posix/flock_update_lock.h"
#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_event_loop.h"
#include "platform/timer_loop.h"

namespace nuv {

namespace {

// Adds a trailing slash only when one is missing; an empty folder becomes "/".
std::string WithSeparator(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string ExecutableFolder() {
    std::vector<char> path(4096);
    // One byte is kept spare, and readlink does not terminate the path, so the string is built
    // from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    // An unreadable link falls back to the current folder.
    if (length <= 0) return "./";
    const std::string exe(path.data(), static_cast<std::size_t>(length));
    const std::size_t slash = exe.rfind('/');
    // The folder keeps its trailing slash: "/opt/x/tool" gives "/opt/x/".
    return slash == std::string::npos ? "./" : exe.substr(0, slash + 1);
}

std::string WorkingFolder() {
    std::vector<char> path(4096);
    // A path longer than the buffer also fails here and falls back to "./".
    if (!getcwd(path.data(), path.size())) return "./";
    return WithSeparator(path.data());
}

class LinuxHost : public NativeHost {
public:
    // Members are initialised in declaration order, not in this list's order, so clock_ and files_
    // exist before loop_, profiles_ and records_ use them.
    LinuxHost(std::vector<std::string> args, std::optional<DeviceServices> devices)
        : loop_(clock_),
          profiles_(*files_),
          records_(RecordRoot(ExecutableFolder()), *files_),
          host_{clock_, loop_, profiles_, records_, system_, *files_,
                devices ? *devices : DeviceServices{hid_, deviceTree_},
                std::move(args), ExecutableFolder(), WorkingFolder()} {
        loop_.StartCatching();
    }

    Host& host() override { return host_; }
    // Errors are treated as going to a terminal only when isatty reports standard error as one.
    bool ErrorsOnTerminal() const override { return isatty(STDERR_FILENO) == 1; }
    void ReleaseDevices() override {
        // Handles close first, giving interfaces back to their drivers, before the device tree's
        // AuthorizeRemoved runs.
        hid_.CloseAll();
        deviceTree_.AuthorizeRemoved();
    }

    UpdateLockResult LockUpdates(const std::vector<std::string>& guarded) override {
        std::vector<std::string> files;
        for (const std::string& file : guarded) files.push_back(LockFileFor(file));
        // With no guarded files, the single machine-wide lock file is taken instead.
        if (guarded.empty()) {
            const std::string machine = MachineLockFile();
            // An empty machine lock path means there is no folder for it, and this is reported as
            // unavailable rather than taken.
            if (machine.empty()) return {UpdateLockState::Unavailable, "/run/lock", "no folder for a lock file"};
            files.push_back(machine);
        }
        return lock_.Take(files);
    }
    void RecoverDevices() override { deviceTree_.AuthorizeLeftByEarlierRun(); }
    OwnFiles OwnFilesOf(const std::vector<std::string>& guarded) const override {
        // The machine's lock is another run's whatever this one guards.
        std::vector<std::string> locks{MachineLockFile()};
        for (const std::string& file : guarded) locks.push_back(LockFileFor(file));
        return LinuxOwnFiles(ExecutableFile(), host_.exeDir, records_.root(), SwitchedOffRecordFile(host_.exeDir), locks);
    }

private:
    // First, so it is released last, once the devices are authorised again.
    FlockUpdateLock lock_;
    PosixClock clock_;
    // Headless: timers and the operator's Ctrl+C, so the loop blocks until the next one.
    PosixEventLoop loop_;
    std::unique_ptr<FileSystem> files_ = MakeNativeFileSystem();
    IniProfileReader profiles_;
    FileRecordStore records_;
    LinuxSystemServices system_;
    // Declared after system_, which its callback writes through.
    AccessRefusals refusals_{[this](const std::string& line) { system_.WriteStderr(line); }};
    // The sensor hubs through hidraw or libusb, the USB devices through udev.
    LinuxHidServices hid_{clock_, refusals_};
    // Declared after refusals_ and system_, since it uses both.
    UdevDeviceTreeServices deviceTree_{refusals_, SwitchedOffRecord(SwitchedOffRecordFile(ExecutableFolder())),
                                       [this](const std::string& line) { system_.WriteStderr(line); }};
    // Declared last, because it holds references to every member above.
    Host host_;
};

}  // namespace

std::unique_ptr<NativeHost> MakeNativeHost(std::vector<std::string> args, std::optional<DeviceServices> devices) {
    // devices is copied in, so services given here take the place of hid_ and deviceTree_ in the
    // Host.
    return std::make_unique<LinuxHost>(std::move(args), devices);
}

}  // namespace nuv
