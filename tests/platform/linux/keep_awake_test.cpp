// The keep-awake request on Linux: a logind inhibitor lock held from the
// window's creation to its close, against a logind of our own on a private
// connection; without logind, one line and the run goes on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/linux_system_services.h"

namespace nuv {
namespace {

constexpr uint32_t kKeepAwake = 0x80000043u;
constexpr uint32_t kKeepAwakeEnd = 0x80000000u;

// Answers Inhibit on one end of a socket pair, as logind does: the caller
// gets one end of a pipe and holds the lock until every copy is closed,
// which the other end, kept here, sees.
class FakeLogind {
public:
    FakeLogind() {
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets_) != 0) return;
        thread_ = std::thread([this] { Serve(); });
    }
    ~FakeLogind() {
        Finish();
        for (const int fd : lockEnds_) close(fd);
    }

    // Waits until the connection is over (the caller closes it after its call),
    // so that nothing of it holds a copy of a lock any more.
    void Finish() {
        stop_ = true;
        if (sockets_[0] >= 0) shutdown(sockets_[0], SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
    }

    // Connects a client bus to this logind.
    int Open(sd_bus** bus) {
        int result = sd_bus_new(bus);
        if (result >= 0) result = sd_bus_set_fd(*bus, sockets_[0], sockets_[0]);
        if (result >= 0) result = sd_bus_negotiate_fds(*bus, 1);
        if (result >= 0) result = sd_bus_start(*bus);
        sockets_[0] = -1;   // the bus owns it now
        return result;
    }

    // Whether the lock handed out as number `lock` is still held by someone.
    bool Held(size_t lock) const {
        pollfd end{lockEnds_.at(lock), POLLIN, 0};
        return poll(&end, 1, 0) == 0;
    }
    size_t locks() const { return lockEnds_.size(); }
    std::vector<std::string> calls;   // what, who, why, mode of each call

private:
    static int Inhibit(sd_bus_message* call, void* self, sd_bus_error*) {
        auto& logind = *static_cast<FakeLogind*>(self);
        const char *what = nullptr, *who = nullptr, *why = nullptr, *mode = nullptr;
        if (sd_bus_message_read(call, "ssss", &what, &who, &why, &mode) < 0) return -EINVAL;
        logind.calls.push_back(std::string(what) + "|" + who + "|" + why + "|" + mode);
        int pipeEnds[2];
        if (pipe2(pipeEnds, O_CLOEXEC) != 0) return -errno;
        logind.lockEnds_.push_back(pipeEnds[0]);
        const int replied = sd_bus_reply_method_return(call, "h", pipeEnds[1]);   // sends a copy
        close(pipeEnds[1]);
        return replied;
    }

    void Serve() {
        static const sd_bus_vtable kManager[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("Inhibit", "ssss", "h", &FakeLogind::Inhibit, 0),
            SD_BUS_VTABLE_END,
        };
        sd_bus* bus = nullptr;
        sd_id128_t id{};
        sd_id128_randomize(&id);
        if (sd_bus_new(&bus) < 0 || sd_bus_set_fd(bus, sockets_[1], sockets_[1]) < 0 ||
            sd_bus_set_server(bus, 1, id) < 0 || sd_bus_negotiate_fds(bus, 1) < 0 ||
            sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                     kManager, this) < 0 ||
            sd_bus_start(bus) < 0) {
            sd_bus_unref(bus);
            return;
        }
        // Blocks on the connection; the client's end going away ends it.
        while (!stop_) {
            const int processed = sd_bus_process(bus, nullptr);
            if (processed < 0) break;
            if (processed == 0 && sd_bus_wait(bus, UINT64_MAX) < 0) break;
        }
        sd_bus_flush_close_unref(bus);
    }

    int sockets_[2] = {-1, -1};
    std::vector<int> lockEnds_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(KeepAwake, HoldsTheInhibitorLockFromCreationToClose) {
    FakeLogind logind;
    LinuxSystemServices system([&](sd_bus** bus) { return logind.Open(bus); });
    system.SetExecutionState(kKeepAwake);
    logind.Finish();
    ASSERT_EQ(logind.locks(), 1u);
    EXPECT_EQ(logind.calls, (std::vector<std::string>{"sleep:idle|NUVDravFlasher|Updating the sensor hub's "
                                                      "firmware|block"}));
    EXPECT_TRUE(system.keepingAwake());
    EXPECT_TRUE(logind.Held(0));
    system.SetExecutionState(kKeepAwake);   // asked again: the lock it holds does
    EXPECT_EQ(logind.locks(), 1u);
    system.SetExecutionState(kKeepAwakeEnd);
    EXPECT_FALSE(system.keepingAwake());
    EXPECT_FALSE(logind.Held(0));
}

TEST(KeepAwake, TheLockEndsWithTheServicesWhateverTheLastRequest) {
    FakeLogind logind;
    {
        LinuxSystemServices system([&](sd_bus** bus) { return logind.Open(bus); });
        system.SetExecutionState(kKeepAwake);
        logind.Finish();
        ASSERT_TRUE(logind.Held(0));
    }
    EXPECT_FALSE(logind.Held(0));
}

TEST(KeepAwake, WithoutLogindOneLineAndTheRunGoesOn) {
    LinuxSystemServices system([](sd_bus**) { return -ENOENT; });
    ::testing::internal::CaptureStderr();
    system.SetExecutionState(kKeepAwake);
    system.SetExecutionState(kKeepAwakeEnd);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Keep-awake: logind gave no inhibitor lock (no system bus (No such file or directory)); the machine "
              "may sleep or idle during the update.\n");
    EXPECT_FALSE(system.keepingAwake());
}

}  // namespace
}  // namespace nuv
