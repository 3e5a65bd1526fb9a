// A Linux machine for the real Linux device services, without hardware:
// umockdev provides the sysfs tree, the udev properties, the hidraw nodes and
// the USB devices' usbfs nodes, and an ioctl handler answers the hidraw
// feature-report requests and the usbfs control transfers with the simulated
// hubs' firmware. Sync() plays the kernel: it makes the tree show what the
// hubs show now (a mode switch is a new USB device with a new address, an
// unplugged hub is gone), turns a write of `authorized` into the removal or
// return of the device's interfaces, and follows the kernel driver that the
// program took from an interface or gave back.
#pragma once

#include <cstdint>
#include <deque>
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
struct _UMockdevIoctlData;

namespace nuv::testing {

// Why umockdev cannot run in this process (its preload library is not
// active), or empty when it can.
std::string UmockdevUnavailableReason();

// Whether the system refuses this process read and write access to the file
// that refusing nodes point to (false e.g. for a privileged user without it).
bool RefusingFileRefuses();

class UmockdevMachine {
public:
    static constexpr uint32_t kNever = 0xFFFFFFFF;

    explicit UmockdevMachine(sim::SimulatedSensorHub& hub);
    ~UmockdevMachine();
    UmockdevMachine(const UmockdevMachine&) = delete;
    UmockdevMachine& operator=(const UmockdevMachine&) = delete;

    // Another HID device on its own USB device, in enumeration order after the hubs.
    void AddOtherDevice(sim::OtherInterface other);
    // The hub's hidraw node carries a sensor collection before its own.
    void LeadWithSensorCollection(int hub) { sensorFirst_.insert(hub); }
    // The hub's application interface as a tablet's sensor hub shows it:
    // sensor collections (page 0x20, physical collections inside) before the
    // vendor's, started by hid-sensor-hub (through usbhid) without a hidraw
    // node. Its flash mode is a plain vendor interface with a hidraw node.
    void SensorHubLayout(int hub) { sensorHub_.insert(hub); }
    // Each of the hub's device nodes (hidraw and usbfs) appears owned by root
    // and becomes the user's ms later, as udev applying the rule makes it
    // (kNever: it stays refusing).
    void NodesAccessibleAfter(int hub, uint32_t ms) { accessibleAfter_[hub] = ms; }
    // The hub's interface cannot be taken from its kernel driver.
    void DriverKeepsInterface(int hub) { driverKeeps_.insert(hub); }
    // No kernel driver holds the hub's interface when it appears (an earlier
    // run took it and never gave it back): sysfs shows no HID device.
    void WithoutDriver(int hub) { withoutDriver_.insert(hub); }
    // The hub goes away while the program opens one of its nodes.
    void VanishOnNextOpen(int hub);
    // The hub's `authorized` refuses every write, as to a user the udev rule did not reach.
    void RefuseAuthorizedWrites(int hub);
    // The USB devices carry only the kernel's attributes, no udev database entries.
    void WithoutUdevDatabase() { udevDatabase_ = false; }

    void Sync();

    std::string HubNode(int hub) const { return "/dev/hidraw" + std::to_string(hub); }
    std::string HubUsbSyspath(int hub) const;
    // The usbfs node of the hub's USB device now ("" when absent).
    std::string HubUsbNode(int hub) const;
    // The `authorized` attribute of the hub's USB device as the program left it.
    std::string Authorized(int hub) const;
    // How often the program de-authorised the hub's USB device.
    int Deauthorizations(int hub) const { return Hub(hub).deauthorizations; }
    // Whether the kernel driver holds the hub's interface now, how often the
    // program took it away, and how many reports went through usbfs and hidraw.
    bool DriverBound(int hub) const;
    int Detaches(int hub) const { return Hub(hub).detaches; }
    int UsbfsReports(int hub) const { return Hub(hub).usbfsReports; }
    int HidrawReports(int hub) const { return Hub(hub).hidrawReports; }

private:
    // What the tree shows of one hub.
    struct Shown {
        bool present = false;
        sim::HubMode mode = sim::HubMode::Absent;
        uint16_t productId = 0, revision = 0;
        std::string usbNode;          // the usbfs node of the USB device shown
        bool interface = false;       // its interface is there (authorised, visible)
        uint32_t incarnation = 0;
        std::vector<uint8_t> descriptor;
        bool sensorLayout = false;
        bool bound = false;           // the kernel driver holds the interface
        bool hidShown = false;        // ... and its HID device is in the tree
        bool claimed = false;         // the program claimed the interface through usbfs
        std::string hidSyspath;
        uint32_t hidrawRefusingUntil = 0, usbRefusingUntil = 0;
        bool hidrawRefusing = false, usbRefusing = false;
        int deauthorizations = 0, detaches = 0, usbfsReports = 0, hidrawReports = 0;   // kept across USB devices
    };
    struct NodeOwner {
        bool hub = false;
        int index = 0;
        bool usbfs = false;
        std::string usbNode;    // usbfs: the node of the USB device it belongs to
    };
    // A control transfer submitted and waiting to be reaped.
    struct Pending {
        _UMockdevIoctlData* urb = nullptr;
        std::vector<uint8_t> answer;
        int status = 0;
        int actualLength = 0;
    };

    const Shown& Hub(int hub) const { return shown_.at(static_cast<size_t>(hub)); }
    void SyncHub(int index);
    void SyncInterface(int index);
    void SyncRefusals(int index);
    void AddUsbDevice(const std::string& name, int bus, uint16_t vendorId, uint16_t productId, uint16_t revision,
                      size_t descriptorLength, std::string& node);
    void AddInterface(const std::string& usbName, bool driver);
    void AddHid(const std::string& usbName, const std::string& node, uint16_t vendorId, uint16_t productId,
                const std::vector<uint8_t>& descriptor, const char* driver, bool hidraw, bool refuses,
                std::string& hidSyspath);
    void RemoveHid(std::string& hidSyspath, const std::string& node);
    void RemoveUsbDevice(const std::string& usbName);
    void MakeNodeFile(const std::string& node, bool refuses);
    void AttachHandler(const std::string& node);
    std::string ReadAttribute(const std::string& syspath, const std::string& name) const;

    static int HandleIoctl(_UMockdevIoctlBase* base, _UMockdevIoctlClient* client, void* self);
    static void ClientConnected(_UMockdevIoctlBase* base, _UMockdevIoctlClient* client, void* self);
    bool Answer(_UMockdevIoctlClient* client);
    bool AnswerHidraw(_UMockdevIoctlClient* client, const NodeOwner& owner);
    // usbfs (umockdev_usbfs.cpp).
    bool AnswerUsbfs(_UMockdevIoctlClient* client, Shown& hub, int index);
    void Submit(_UMockdevIoctlClient* client, Shown& hub, int index);
    void Reap(_UMockdevIoctlClient* client);
    bool Reapable(_UMockdevIoctlClient* client) const;
    void Carry(Shown& hub, int index, const uint8_t* setup, uint8_t* data, Pending& pending);

    sim::SimulatedSensorHub& hub_;
    _UMockdevTestbed* testbed_ = nullptr;
    _UMockdevIoctlBase* handler_ = nullptr;
    std::string root_;
    std::vector<Shown> shown_;
    std::map<std::string, NodeOwner> owners_;
    std::set<std::string> attached_;
    std::set<int> sensorFirst_, sensorHub_, driverKeeps_, withoutDriver_, vanishOnOpen_;
    std::map<int, uint32_t> accessibleAfter_;
    std::map<_UMockdevIoctlClient*, std::deque<Pending>> pending_;
    bool udevDatabase_ = true;
    int others_ = 0;
    int hidSequence_ = 0;
    int nextAddress_[3] = {0, 1, 1};   // per bus; address 1 is the root hub's
    // The ioctl handler runs on umockdev's thread while the program waits in the ioctl.
    mutable std::mutex mutex_;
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
    LocalTime UtcNow() override { return clock_.UtcNow(); }

private:
    Clock& clock_;
    UmockdevMachine& machine_;
};

}  // namespace nuv::testing
