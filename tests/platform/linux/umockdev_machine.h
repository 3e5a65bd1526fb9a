// A Linux machine for the real Linux device services, without hardware:
// umockdev provides the sysfs tree, the udev properties and the hidraw nodes,
// and an ioctl handler answers the hidraw feature-report requests with the
// simulated hubs' firmware. Sync() plays the kernel: it makes the tree show
// what the hubs show now (a mode switch is a new USB device, an unplugged hub
// is gone) and turns a write of `authorized` into the removal or return of
// the device's interfaces.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/host.h"
#include "sim/simulated_hub.h"

struct _UMockdevTestbed;
struct _UMockdevIoctlBase;
struct _UMockdevIoctlClient;

namespace nuv::testing {

// Why umockdev cannot run in this process (its preload library is not
// active), or empty when it can.
std::string UmockdevUnavailableReason();

// Whether the system refuses this process read and write access to the file
// that refusing nodes point to (false e.g. for a privileged user without it).
bool RefusingFileRefuses();

class UmockdevMachine {
public:
    explicit UmockdevMachine(sim::SimulatedSensorHub& hub);
    ~UmockdevMachine();
    UmockdevMachine(const UmockdevMachine&) = delete;
    UmockdevMachine& operator=(const UmockdevMachine&) = delete;

    // Another HID device on its own USB device, in enumeration order after the hubs.
    void AddOtherDevice(sim::OtherInterface other);
    // The hub's hidraw node carries a sensor collection before its own.
    void LeadWithSensorCollection(int hub) { sensorFirst_.insert(hub); }
    // The hub's `authorized` refuses every write, as to a user the udev rule did not reach.
    void RefuseAuthorizedWrites(int hub);
    // The USB devices carry only the kernel's attributes, no udev database entries.
    void WithoutUdevDatabase() { udevDatabase_ = false; }

    void Sync();

    std::string HubNode(int hub) const { return "/dev/hidraw" + std::to_string(hub); }
    std::string HubUsbSyspath(int hub) const;
    // The `authorized` attribute of the hub's USB device as the program left it.
    std::string Authorized(int hub) const;
    // How often the program de-authorised the hub's USB device.
    int Deauthorizations(int hub) const { return shown_.at(static_cast<size_t>(hub)).deauthorizations; }

private:
    struct Shown {
        bool present = false;
        sim::HubMode mode = sim::HubMode::Absent;
        uint16_t productId = 0, revision = 0;
        bool interface = false;
        uint32_t incarnation = 0;
        int deauthorizations = 0;   // kept across the USB devices the hub showed
    };
    struct NodeOwner {
        bool hub = false;
        int index = 0;
    };

    void SyncHub(int index);
    void AddUsbDevice(const std::string& name, uint16_t vendorId, uint16_t productId, uint16_t revision);
    void AddInterface(const std::string& usbName, const std::string& node, uint16_t vendorId, uint16_t productId,
                      const std::vector<uint8_t>& descriptor, bool refuses);
    void RemoveInterface(const std::string& usbName, const std::string& node);
    void RemoveUsbDevice(const std::string& usbName, const std::string& node);
    void MakeNodeFile(const std::string& node, bool refuses);
    void AttachHandler(const std::string& node);
    std::string ReadAttribute(const std::string& syspath, const std::string& name) const;

    static int HandleIoctl(_UMockdevIoctlBase* base, _UMockdevIoctlClient* client, void* self);
    bool Answer(_UMockdevIoctlClient* client);

    sim::SimulatedSensorHub& hub_;
    _UMockdevTestbed* testbed_ = nullptr;
    _UMockdevIoctlBase* handler_ = nullptr;
    std::string root_;
    std::vector<Shown> shown_;
    std::map<std::string, NodeOwner> owners_;
    std::map<std::string, std::string> hidDevices_;   // node -> the hid device's sysfs path
    std::set<std::string> attached_;
    std::set<int> sensorFirst_;
    bool udevDatabase_ = true;
    int others_ = 0;
    int hidSequence_ = 0;
    // The ioctl handler runs on umockdev's thread while the program waits in the ioctl.
    std::mutex mutex_;
};

// A clock that lets the machine catch up whenever time passes, as the kernel
// would while the program sleeps or waits.
class SyncingClock : public Clock {
public:
    SyncingClock(Clock& clock, UmockdevMachine& machine) : clock_(clock), machine_(machine) {}
    uint32_t TickCount() override { return clock_.TickCount(); }
    void Sleep(uint32_t ms) override {
        clock_.Sleep(ms);
        machine_.Sync();
    }
    LocalTime Now() override { return clock_.Now(); }

private:
    Clock& clock_;
    UmockdevMachine& machine_;
};

}  // namespace nuv::testing
