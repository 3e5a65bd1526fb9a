/*
 * Records the host tick at which each device node appeared, keyed by node and sysfs path, so that
 * a refused open can be retried while the node is young. ReadAnnouncements drains the udev
 * monitor, dating each added or changed node from its USEC_INITIALIZED and forgetting removed
 * ones. Listed dates a node not yet seen from udev's database, else from now. WaitWhileYoung uses
 * those dates to sleep in steps until kGraceMs has passed.
 */
#include "platform/linux/udev_arrivals.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace nuv {

namespace {

std::string Key(const std::string& node, const std::string& syspath) { return node + '\n' + syspath; }

// An age beyond the grace is only ever compared with it: capped, it cannot wrap the tick counter.
uint32_t AgeMs(uint64_t microseconds) {
    // E.g. 3,500,000 microseconds becomes 2000 ms, the grace, not 3500.
    return static_cast<uint32_t>(std::min<uint64_t>(microseconds / 1000u, UdevArrivals::kGraceMs));
}

uint64_t MonotonicMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // On the same clock as udev's USEC_INITIALIZED, so the two can be subtracted.
    return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

}  // namespace

UdevArrivals::UdevArrivals(Clock& clock) : clock_(clock), udev_(udev_new()) {
    if (!udev_) return;
    monitor_.reset(udev_monitor_new_from_netlink(udev_.get(), "udev"));
    if (!monitor_) return;
    udev_monitor_filter_add_match_subsystem_devtype(monitor_.get(), "hidraw", nullptr);
    udev_monitor_filter_add_match_subsystem_devtype(monitor_.get(), "usb", "usb_device");
    // Without a working monitor, announcements are never read, and ages count from Listed.
    if (udev_monitor_enable_receiving(monitor_.get()) < 0) monitor_.reset();
}

// udev's time is the monotonic clock in microseconds; it becomes a tick of
// the host's clock by its distance from now.
bool UdevArrivals::SetUpAt(udev_device* device, uint32_t& tick) {
    const uint64_t since = udev_device_get_usec_since_initialized(device);
    // A value of 0 means udev has no setup time; the tick then keeps the value the caller gave it.
    if (since == 0) return false;
    tick = clock_.TickCount() - AgeMs(since);
    return true;
}

void UdevArrivals::ReadAnnouncements() {
    if (!monitor_) return;
    // The monitor's socket does not block: this reads what is there.
    while (const UdevPtr<udev_device> device{udev_monitor_receive_device(monitor_.get())}) {
        const std::string node = UdevText(udev_device_get_devnode(device.get()));
        if (node.empty()) continue;
        const std::string key = Key(node, UdevText(udev_device_get_syspath(device.get())));
        if (std::string_view(UdevText(udev_device_get_action(device.get()))) == "remove") {
            appeared_.erase(key);
            // Both entries are forgotten, so a node that reappears starts a fresh age.
            news_.erase(node);
            continue;
        }
        news_.insert(node);
        uint32_t tick = clock_.TickCount();
        const char* initialized = udev_device_get_property_value(device.get(), "USEC_INITIALIZED");
        if (initialized != nullptr) {
            const uint64_t at = std::strtoull(initialized, nullptr, 10);
            const uint64_t now = MonotonicMicroseconds();
            // A missing, zero or future time leaves the tick at now.
            if (at > 0 && at <= now) tick -= AgeMs(now - at);
        }
        // emplace keeps an existing entry, so a change announcement does not make a node younger.
        appeared_.emplace(key, tick);
    }
}

void UdevArrivals::Listed(const std::string& node, const std::string& syspath) {
    ReadAnnouncements();
    const std::string key = Key(node, syspath);
    if (appeared_.count(key)) return;
    uint32_t tick = clock_.TickCount();
    if (udev_) {
        const UdevPtr<udev_device> device(udev_device_new_from_syspath(udev_.get(), syspath.c_str()));
        if (device) SetUpAt(device.get(), tick);
    }
    appeared_[key] = tick;
}

bool UdevArrivals::WaitWhileYoung(const std::string& node, const std::string& syspath) {
    Listed(node, syspath);
    // Listed has just made sure the key exists. E.g. appeared at 1000 and now 2980: the age is
    // 1980, so it sleeps min(50, 20) = 20 ms.
    const uint32_t age = clock_.TickCount() - appeared_[Key(node, syspath)];
    if (age >= kGraceMs) return false;
    clock_.Sleep(std::min(kStepMs, kGraceMs - age));
    ReadAnnouncements();
    return true;
}

}  // namespace nuv
