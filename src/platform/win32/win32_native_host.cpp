// The real Windows host. The arguments arrive as the C runtime split the
// ANSI command line (__argv), which is the platform's own splitting.
#include <optional>
#include <utility>

#include "platform/native_file_system.h"
#include "platform/native_host.h"
#include "platform/win32/registry_record_store.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_device_tree_services.h"
#include "platform/win32/win32_event_loop.h"
#include "platform/win32/win32_hid_services.h"
#include "platform/win32/win32_paths.h"
#include "platform/win32/win32_profile_reader.h"
#include "platform/win32/win32_system_services.h"
#include "platform/win32/win32_update_lock.h"
#include "platform/win32/win32_window_view.h"

namespace nuv {

namespace {

class Win32NativeHost : public NativeHost {
public:
    Win32NativeHost(std::vector<std::string> args, std::optional<DeviceServices> devices)
        : loop_(clock_, view_),
          host_{clock_, loop_, profiles_, records_, system_, *files_, devices ? *devices : DeviceServices{hid_, deviceTree_},
                std::move(args), ExecutableFolder(), WorkingFolder(), &view_} {}

    Host& host() override { return host_; }

    UpdateLockResult LockUpdates(const std::vector<std::string>& guarded) override {
        std::vector<std::string> names;
        if (guarded.empty()) names.push_back(MachineLockName());
        for (const std::string& file : guarded) names.push_back(LockNameFor(file));
        return lock_.Take(names);
    }
    // The version records live in the registry and the locks are named
    // mutexes: of the program's own, only the executable is a file.
    OwnFiles OwnFilesOf(const std::vector<std::string>&) const override {
        const std::string executable = ExecutableFile();
        if (executable.empty()) return {};
        return {{executable, "the program itself"}};
    }

private:
    // First, so it is released last, after everything else let go of the devices.
    Win32UpdateLock lock_;
    Win32Clock clock_;
    Win32WindowView view_;
    Win32EventLoop loop_;
    Win32ProfileReader profiles_;
    RegistryRecordStore records_;
    Win32SystemServices system_;
    std::unique_ptr<FileSystem> files_ = MakeNativeFileSystem();
    Win32HidServices hid_;
    Win32DeviceTreeServices deviceTree_;
    Host host_;
};

}  // namespace

std::unique_ptr<NativeHost> MakeNativeHost(std::vector<std::string> args, std::optional<DeviceServices> devices) {
    return std::make_unique<Win32NativeHost>(std::move(args), devices);
}

}  // namespace nuv
