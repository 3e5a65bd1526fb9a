/*
 * Holds a logind sleep-and-idle inhibitor lock as a file descriptor. Take connects to the system
 * bus (or calls a given opener), calls Inhibit with a timeout, and keeps a duplicate of the
 * descriptor in the reply. Release closes that descriptor, which ends the inhibition. Take returns
 * at once while a lock is held.
 */
#include "platform/linux/logind_inhibitor.h"

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace nuv {

namespace {

// logind answers at once; a bus that does not must not hold up the update.
constexpr uint64_t kCallTimeoutUs = 3'000'000;

struct BusClose {
    // Flushes queued messages before closing the bus and dropping the reference.
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};

std::string ErrnoText(int negative) { return std::strerror(-negative); }

}  // namespace

bool LogindInhibitor::Take(std::string& reason) {
    // A lock is already held, so logind is not asked again.
    if (fd_ >= 0) return true;
    sd_bus* opened = nullptr;
    const int connected = opener_ ? opener_(&opened) : sd_bus_open_system(&opened);
    const std::unique_ptr<sd_bus, BusClose> bus(opened);
    // An opener that reports success but gives no bus is treated as not connected.
    if (connected < 0 || !bus) {
        reason = "no system bus (" + ErrnoText(connected < 0 ? connected : -ENOTCONN) + ")";
        return false;
    }
    sd_bus_set_method_call_timeout(bus.get(), kCallTimeoutUs);
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int called = sd_bus_call_method(bus.get(), "org.freedesktop.login1", "/org/freedesktop/login1",
                                          "org.freedesktop.login1.Manager", "Inhibit", &error, &reply, "ssss",
                                          "sleep:idle", "NUVDravFlasher", "Updating the sensor hub's firmware",
                                          "block");
    if (called < 0) {
        reason = error.message != nullptr ? error.message : ErrnoText(called);
        sd_bus_error_free(&error);
        return false;
    }
    int lock = -1;
    // The reply owns the descriptor it carries: the lock is a copy of it.
    if (sd_bus_message_read(reply, "h", &lock) >= 0 && lock >= 0) fd_ = fcntl(lock, F_DUPFD_CLOEXEC, 3);
    sd_bus_message_unref(reply);
    if (fd_ < 0) reason = "logind's answer carried no lock";
    return fd_ >= 0;
}

void LogindInhibitor::Release() {
    // Release without a lock does nothing, so it may follow any request that lacks the stay-awake
    // flags.
    if (fd_ < 0) return;
    close(fd_);
    fd_ = -1;
}

}  // namespace nuv
