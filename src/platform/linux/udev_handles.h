// Owning handles for libudev objects, and text from libudev's nullable strings.
#pragma once

#include <libudev.h>

#include <memory>
#include <string>

namespace nuv {

struct UdevUnref {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
    void operator()(udev_monitor* m) const { udev_monitor_unref(m); }
};
template <typename T>
using UdevPtr = std::unique_ptr<T, UdevUnref>;

inline std::string UdevText(const char* value) { return value != nullptr ? value : ""; }

}  // namespace nuv
