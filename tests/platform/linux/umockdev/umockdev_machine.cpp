/*
 * Emulates the kernel's sysfs and /dev view of a simulated sensor hub with a umockdev testbed, so
 * that libudev, hidraw and usbfs code can run against it. Sync brings the testbed in line with the
 * simulation, hub by hub: the USB device and its usbfs node, its single interface, and the HID
 * device with its hidraw node, each recorded in a per-hub Shown entry. One ioctl handler serves
 * every attached node, and owners_ maps each node path to the hub or other device behind it, so
 * that Answer can route a request. The ioctl callbacks take mutex_, as Sync and the public
 * accessors do.
 */
#include "platform/linux/umockdev/umockdev_machine.h"

#include <fcntl.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <umockdev.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/linux/umockdev/umockdev_descriptors.h"

namespace nuv::testing {

namespace {

namespace fs = std::filesystem;

// A file that the system refuses to open for reading and writing even to a
// privileged user: a refusing node is a link to it.
constexpr const char* kRefusingFile = "/sys/kernel/notes";
// Put ahead of the device's own usage in the report descriptor when the hub is listed in
// sensorFirst_, so the device's collection is not the first one.
constexpr wire::UsagePair kSensorCollection = {0x0020, 0x0001};

// Four zero-padded hex digits, e.g. 0x1a2b gives "1a2b", or "1A2B" with upper; the buffer holds
// the four digits and the terminator.
std::string Hex4(uint16_t value, bool upper) {
    char text[8];
    std::snprintf(text, sizeof text, upper ? "%04X" : "%04x", value);
    return text;
}

// Hubs get the "1-" prefix and other devices "2-", counted from 1: hub 0 is "1-1" and the third
// other device is "2-3". This matches the bus numbers 1 and 2 passed to AddUsbDevice.
std::string UsbName(bool hub, int index) { return (hub ? "1-" : "2-") + std::to_string(index + 1); }
// The one interface, configuration 1 interface 0, e.g. "/sys/devices/1-1/1-1:1.0".
std::string InterfaceSyspath(const std::string& usbName) {
    return "/sys/devices/" + usbName + "/" + usbName + ":1.0";
}

}  // namespace

// An empty string means the tests can run. Only the presence of the library name in LD_PRELOAD is
// checked.
std::string UmockdevUnavailableReason() {
    const char* preload = std::getenv("LD_PRELOAD");
    if (preload == nullptr || std::strstr(preload, "libumockdev-preload") == nullptr)
        return "umockdev's preload library is not active; run the tests under umockdev-wrapper";
    return "";
}

// Through a link outside /sys, as a node reaches it: umockdev diverts /sys itself.
bool RefusingFileRefuses() {
    // The process ID keeps concurrent test processes apart, and the first remove clears a link
    // left behind by an earlier run.
    const fs::path link = fs::temp_directory_path() / ("nuv-refusing-" + std::to_string(getpid()));
    std::error_code error;
    fs::remove(link, error);
    fs::create_symlink(kRefusingFile, link, error);
    if (error) return false;
    // errno is saved straight after open, before close and remove can overwrite it.
    const int fd = open(link.c_str(), O_RDWR | O_CLOEXEC);
    const int openError = errno;
    if (fd >= 0) close(fd);
    fs::remove(link, error);
    // Only a denial counts; any other failure, or a successful open, means the file cannot stand
    // in for a refusing node.
    return fd < 0 && (openError == EACCES || openError == EPERM);
}

// The root path is copied before g_free. The machine's address goes to both signal handlers as
// user data, so it must stay at that address for as long as the handler is alive.
UmockdevMachine::UmockdevMachine(sim::SimulatedSensorHub& hub) : hub_(hub) {
    testbed_ = umockdev_testbed_new();
    gchar* root = umockdev_testbed_get_root_dir(testbed_);
    root_ = root;
    g_free(root);
    handler_ = umockdev_ioctl_base_new();
    g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(&UmockdevMachine::HandleIoctl), this);
    g_signal_connect(handler_, "client-connected", G_CALLBACK(&UmockdevMachine::ClientConnected), this);
}

// Queued URB data is released and every attached node is detached before the handler and the
// testbed are dropped.
UmockdevMachine::~UmockdevMachine() {
    for (auto& [client, queue] : pending_)
        for (Pending& pending : queue) umockdev_ioctl_data_unref(pending.urb);
    for (const std::string& node : attached_) umockdev_testbed_detach_ioctl(testbed_, node.c_str(), nullptr);
    g_object_unref(handler_);
    g_object_unref(testbed_);
}

std::string UmockdevMachine::HubUsbSyspath(int hub) const { return "/sys/devices/" + UsbName(true, hub); }

std::string UmockdevMachine::HubUsbNode(int hub) const {
    const std::lock_guard lock(mutex_);
    return Hub(hub).usbNode;
}

// True only when the interface has a driver and the HID device has actually been added for it.
bool UmockdevMachine::DriverBound(int hub) const {
    const std::lock_guard lock(mutex_);
    return Hub(hub).bound && Hub(hub).hidShown;
}

void UmockdevMachine::VanishOnNextOpen(int hub) {
    const std::lock_guard lock(mutex_);
    vanishOnOpen_.insert(hub);
}

// Reads the first line under the testbed root; a missing file gives an empty string.
std::string UmockdevMachine::ReadAttribute(const std::string& syspath, const std::string& name) const {
    std::ifstream in(root_ + syspath + "/" + name);
    std::string value;
    std::getline(in, value);
    return value;
}

// The attribute becomes a link to the refusing file, so the program's writes to it fail while
// reads still go through Authorized.
void UmockdevMachine::RefuseAuthorizedWrites(int hub) {
    const fs::path file = root_ + HubUsbSyspath(hub) + "/authorized";
    fs::remove(file);
    fs::create_symlink(kRefusingFile, file);
}

std::string UmockdevMachine::Authorized(int hub) const { return ReadAttribute(HubUsbSyspath(hub), "authorized"); }

// A USB device with what libudev and libusb read of it, and its usbfs node.
void UmockdevMachine::AddUsbDevice(const std::string& name, int bus, uint16_t vendorId, uint16_t productId,
                                   uint16_t revision, size_t descriptorLength, std::string& node) {
    // Addresses are counted per bus from 1 and never reused, so a hub that re-enumerates gets a
    // new node, e.g. bus 1 address 3 is "/dev/bus/usb/001/003".
    const int address = ++nextAddress_[bus];
    char nodeName[32];
    std::snprintf(nodeName, sizeof nodeName, "/dev/bus/usb/%03d/%03d", bus, address);
    node = nodeName;
    const std::string vid = Hex4(vendorId, false), pid = Hex4(productId, false), rev = Hex4(revision, false);
    const std::string product = vid + "/" + pid + "/" + std::to_string(revision);
    const std::string busText = std::to_string(bus), addressText = std::to_string(address);
    // Name/value pairs ending in nullptr, as umockdev_testbed_add_devicev expects. The c_str
    // pointers stay valid because the strings live until the function returns.
    std::vector<const char*> attributes = {"idVendor", vid.c_str(), "idProduct", pid.c_str(), "bcdDevice",
                                           rev.c_str(), "authorized", "1", "busnum", busText.c_str(), "devnum",
                                           addressText.c_str(), "bConfigurationValue", "1", "speed", "12",
                                           nullptr};
    std::vector<const char*> properties = {"DEVTYPE", "usb_device", "PRODUCT", product.c_str(), "DEVNAME",
                                           node.c_str()};
    // The ID_* properties are added only when udevDatabase_ is set.
    if (udevDatabase_) {
        properties.insert(properties.end(), {"ID_VENDOR_ID", vid.c_str(), "ID_MODEL_ID", pid.c_str(),
                                             "ID_REVISION", rev.c_str()});
    }
    properties.push_back(nullptr);
    gchar* syspath = umockdev_testbed_add_devicev(testbed_, "usb", name.c_str(), nullptr,
                                                  const_cast<gchar**>(attributes.data()),
                                                  const_cast<gchar**>(properties.data()));
    // The binary descriptors attribute carries the report descriptor's length, which is how a
    // libusb reader learns its size.
    std::vector<uint8_t> descriptors = UsbDescriptors(vendorId, productId, revision, descriptorLength);
    umockdev_testbed_set_attribute_binary(testbed_, syspath, "descriptors", descriptors.data(),
                                          static_cast<int>(descriptors.size()));
    g_free(syspath);
}

// The interface has HID class 03. Without driver it gets no driver link, and that is what marks it
// as held by no kernel driver.
void UmockdevMachine::AddInterface(const std::string& usbName, bool driver) {
    const std::string usb = "/sys/devices/" + usbName;
    gchar* interface = umockdev_testbed_add_device(testbed_, "usb", (usbName + ":1.0").c_str(), usb.c_str(),
                                                   "bInterfaceNumber", "00", "bInterfaceClass", "03", nullptr,
                                                   "DEVTYPE", "usb_interface", nullptr);
    if (driver)
        umockdev_testbed_set_attribute_link(testbed_, interface, "driver", "../../../bus/usb/drivers/usbhid");
    g_free(interface);
}

// The HID device that the kernel driver starts on the interface, with a
// hidraw node unless its HID driver gives it none.
void UmockdevMachine::AddHid(const std::string& usbName, const std::string& node, uint16_t vendorId,
                             uint16_t productId, const std::vector<uint8_t>& descriptor, const char* driver,
                             bool hidraw, bool refuses, std::string& hidSyspath) {
    char hidName[32];
    // The sequence number grows with each call, so a HID device added again after removal gets a
    // new name.
    std::snprintf(hidName, sizeof hidName, "0003:%04X:%04X.%04X", vendorId, productId, ++hidSequence_);
    // Widens each ID to eight digits, e.g. vendor 0x1A2B gives "00001A2B" in HID_ID.
    const std::string hidId = "0003:0000" + Hex4(vendorId, true) + ":0000" + Hex4(productId, true);
    gchar* hid = umockdev_testbed_add_device(testbed_, "hid", hidName, InterfaceSyspath(usbName).c_str(), nullptr,
                                             "HID_ID", hidId.c_str(), "HID_NAME", "Emulated device", "HID_UNIQ", "",
                                             nullptr);
    std::vector<uint8_t> bytes = descriptor;
    umockdev_testbed_set_attribute_binary(testbed_, hid, "report_descriptor", bytes.data(),
                                          static_cast<int>(bytes.size()));
    umockdev_testbed_set_attribute_link(testbed_, hid, "driver",
                                        (std::string("../../../../bus/hid/drivers/") + driver).c_str());
    hidSyspath = hid;
    if (hidraw) {
        // The node must be of the form /dev/hidrawN: "/dev/hidraw100" gives the name "hidraw100",
        // the minor "100" and the dev attribute "245:100".
        const std::string nodeName = node.substr(node.rfind('/') + 1);
        const std::string minor = nodeName.substr(6);
        gchar* raw = umockdev_testbed_add_device(testbed_, "hidraw", nodeName.c_str(), hid, "dev",
                                                 ("245:" + minor).c_str(), nullptr, "DEVNAME", node.c_str(),
                                                 "MAJOR", "245", "MINOR", minor.c_str(), nullptr);
        // Points the hidraw class device back at its parent HID device.
        umockdev_testbed_set_attribute_link(testbed_, raw, "device", "..");
        g_free(raw);
        // Only a hidraw node gets a node file and the ioctl handler; without one the HID device
        // shows in sysfs alone.
        MakeNodeFile(node, refuses);
        AttachHandler(node);
    }
    g_free(hid);
}

// Children first, so that no class link is left pointing nowhere.
void UmockdevMachine::RemoveHid(std::string& hidSyspath, const std::string& node) {
    // An empty path means nothing is shown. Clearing it at the end makes a second call do nothing.
    if (hidSyspath.empty()) return;
    // The hidraw child is named after the node's last path component, as AddHid created it.
    const std::string raw = hidSyspath + "/" + node.substr(node.rfind('/') + 1);
    if (fs::exists(root_ + raw)) umockdev_testbed_remove_device(testbed_, raw.c_str());
    umockdev_testbed_remove_device(testbed_, hidSyspath.c_str());
    hidSyspath.clear();
}

// Each part is removed only if it exists, so the call also works after a partial teardown such as
// SyncInterface's.
void UmockdevMachine::RemoveUsbDevice(const std::string& usbName) {
    const std::string usb = "/sys/devices/" + usbName;
    if (fs::exists(root_ + InterfaceSyspath(usbName)))
        umockdev_testbed_remove_device(testbed_, InterfaceSyspath(usbName).c_str());
    if (fs::exists(root_ + usb)) umockdev_testbed_remove_device(testbed_, usb.c_str());
}

// Any existing file or link is removed first, so a node can switch either way; SyncRefusals uses
// this to turn a refusing link into a plain file.
void UmockdevMachine::MakeNodeFile(const std::string& node, bool refuses) {
    const fs::path file = root_ + node;
    fs::create_directories(file.parent_path());
    std::error_code ignored;
    fs::remove(file, ignored);
    if (refuses) {
        fs::create_symlink(kRefusingFile, file);
    } else {
        std::ofstream{file};
    }
}

// Attaching the same node twice does nothing. A failure throws with the GError message, or
// "unknown" when there is none.
void UmockdevMachine::AttachHandler(const std::string& node) {
    if (attached_.count(node)) return;
    GError* error = nullptr;
    if (!umockdev_testbed_attach_ioctl(testbed_, node.c_str(), handler_, &error)) {
        const std::string message = error ? error->message : "unknown";
        g_clear_error(&error);
        throw std::runtime_error("cannot attach the ioctl handler to " + node + ": " + message);
    }
    attached_.insert(node);
}

// Other devices sit on bus 2 with hidraw nodes counted from 100, e.g. the first is "2-1" with
// "/dev/hidraw100". They always have a driver and a hidraw node, and Sync never removes them.
void UmockdevMachine::AddOtherDevice(sim::OtherInterface other) {
    const std::lock_guard lock(mutex_);
    const int index = others_++;
    const std::string name = UsbName(false, index);
    const std::string node = "/dev/hidraw" + std::to_string(100 + index);
    const std::vector<uint8_t> descriptor = ReportDescriptor(false, {{other.usagePage, other.usage}});
    std::string usbNode, hidSyspath;
    AddUsbDevice(name, 2, other.vendorId, other.productId, other.revision, descriptor.size(), usbNode);
    AddInterface(name, true);
    AddHid(name, node, other.vendorId, other.productId, descriptor, "hid-generic", true, other.openFails,
           hidSyspath);
    // Recorded as not a hub and not usbfs, so ClientConnected ignores it and Answer sends its
    // requests to AnswerHidraw.
    owners_[node] = {false, index, false, ""};
}

void UmockdevMachine::Sync() {
    const std::lock_guard lock(mutex_);
    // Growing shown_ gives hubs new since the last call a default entry, which is not present, so
    // SyncHub adds them.
    shown_.resize(static_cast<size_t>(hub_.DeviceCount()));
    for (int i = 0; i < hub_.DeviceCount(); ++i) SyncHub(i);
}

// The kernel's side: a write of `authorized` takes the interfaces away or
// brings them back; a hub that changed its USB identity (a mode switch) or
// left the bus is a USB device gone, and maybe a new one at a new address.
void UmockdevMachine::SyncHub(int index) {
    Shown& shown = shown_[static_cast<size_t>(index)];
    sim::SimDevice& device = hub_.device(index);
    const std::string usbName = UsbName(true, index);

    // Each change of authorized acts once: "0" removes the simulated node and counts one
    // deauthorisation, and "1" restores it.
    if (shown.present) {
        const std::string authorized = Authorized(index);
        if (authorized == "0" && !device.nodeRemoved()) {
            device.RemoveNode();
            ++shown.deauthorizations;
        }
        if (authorized == "1" && device.nodeRemoved()) device.RestoreNode();
    }

    const sim::HubMode mode = hub_.ModeOf(index);
    const bool present = mode != sim::HubMode::Absent;
    const uint16_t productId = device.CurrentProductId(), revision = device.CurrentRevision();
    // Any change of mode, product ID or revision, or leaving the bus, tears down the HID device,
    // the interface, the USB device and its owners entry. All flags are cleared, so the code below
    // and SyncInterface build everything again.
    if (shown.present && (!present || mode != shown.mode || productId != shown.productId ||
                          revision != shown.revision)) {
        RemoveHid(shown.hidSyspath, HubNode(index));
        RemoveUsbDevice(usbName);
        owners_.erase(shown.usbNode);
        shown.present = shown.interface = shown.hidShown = shown.bound = shown.claimed = false;
        shown.usbNode.clear();
    }
    if (present && !shown.present) {
        // Only a hub listed in sensorHub_ that is in Application mode gets the sensor layout.
        shown.sensorLayout = sensorHub_.count(index) && mode == sim::HubMode::Application;
        std::vector<wire::UsagePair> collections;
        if (sensorFirst_.count(index)) collections.push_back(kSensorCollection);
        collections.push_back(device.CurrentUsage());
        shown.descriptor = ReportDescriptor(shown.sensorLayout, collections);
        AddUsbDevice(usbName, 1, device.config().vendorId, productId, revision, shown.descriptor.size(),
                     shown.usbNode);
        const auto after = accessibleAfter_.find(index);
        shown.usbRefusing = after != accessibleAfter_.end();
        // The USB node refuses until the current tick plus the hub's delay; with a delay of 0 the
        // deadline is now, and SyncRefusals releases it in this same Sync.
        if (shown.usbRefusing) shown.usbRefusingUntil = hub_.clock().TickCount() + after->second;
        MakeNodeFile(shown.usbNode, shown.usbRefusing);
        AttachHandler(shown.usbNode);
        // Marks the node as usbfs with its path, so Answer can later tell when it has become
        // stale.
        owners_[shown.usbNode] = {true, index, true, shown.usbNode};
        shown.present = true;
        shown.mode = mode;
        shown.productId = productId;
        shown.revision = revision;
    }
    // The interface depends on the USB device added above, and refusals come last so that nodes
    // created in this pass can already be released.
    SyncInterface(index);
    SyncRefusals(index);
}

// The interface is there while the device is authorised and visible; its
// kernel driver holds it unless the program took it away through usbfs.
void UmockdevMachine::SyncInterface(int index) {
    Shown& shown = shown_[static_cast<size_t>(index)];
    sim::SimDevice& device = hub_.device(index);
    const std::string usbName = UsbName(true, index);
    const bool interface = shown.present && device.Visible();
    // A new incarnation means the device came back, so the interface and HID device are rebuilt
    // even while it stays visible.
    if (shown.interface && (!interface || device.incarnation() != shown.incarnation)) {
        RemoveHid(shown.hidSyspath, HubNode(index));
        if (fs::exists(root_ + InterfaceSyspath(usbName)))
            umockdev_testbed_remove_device(testbed_, InterfaceSyspath(usbName).c_str());
        shown.interface = shown.hidShown = shown.bound = shown.claimed = false;
    }
    if (interface && !shown.interface) {
        shown.interface = true;
        // A hub in withoutDriver_ gets an interface with no driver and no HID device, which is the
        // path libusb takes.
        shown.bound = !withoutDriver_.count(index);
        AddInterface(usbName, shown.bound);
        shown.incarnation = device.incarnation();
    }
    // Nothing more to do when there is no interface or the HID device already matches bound.
    if (!shown.interface || shown.bound == shown.hidShown) return;
    if (shown.bound) {
        const auto after = accessibleAfter_.find(index);
        // openFails makes the node refuse forever through kNever. Otherwise, a delayed hub refuses
        // until now plus its delay.
        shown.hidrawRefusing = device.config().openFails || after != accessibleAfter_.end();
        shown.hidrawRefusingUntil =
            device.config().openFails ? kNever : hub_.clock().TickCount() + (shown.hidrawRefusing ? after->second : 0);
        // The sensor layout is held by hid-sensor-hub with no hidraw node and no owners entry; any
        // other layout gets hid-generic and a hidraw node.
        AddHid(usbName, HubNode(index), device.config().vendorId, shown.productId, shown.descriptor,
               shown.sensorLayout ? "hid-sensor-hub" : "hid-generic", !shown.sensorLayout, shown.hidrawRefusing,
               shown.hidSyspath);
        if (!shown.sensorLayout) owners_[HubNode(index)] = {true, index, false, ""};
    } else {
        // bound is now false while the HID device is still shown, so the HID device goes away.
        RemoveHid(shown.hidSyspath, HubNode(index));
    }
    shown.hidShown = shown.bound;
}

// udev applying the rule: a refusing node becomes the user's when its time
// comes, announced as a change.
void UmockdevMachine::SyncRefusals(int index) {
    Shown& shown = shown_[static_cast<size_t>(index)];
    const uint32_t now = hub_.clock().TickCount();
    // The signed difference keeps the comparison right across tick wraparound: until 0xFFFFFFF0
    // and now 0x10 give 0x20, which is due. kNever is never due.
    const auto due = [now](uint32_t until) { return until != kNever && static_cast<int32_t>(now - until) >= 0; };
    if (shown.present && shown.usbRefusing && due(shown.usbRefusingUntil)) {
        MakeNodeFile(shown.usbNode, false);
        shown.usbRefusing = false;
        umockdev_testbed_uevent(testbed_, HubUsbSyspath(index).c_str(), "change");
    }
    if (shown.hidShown && !shown.sensorLayout && shown.hidrawRefusing && due(shown.hidrawRefusingUntil)) {
        MakeNodeFile(HubNode(index), false);
        shown.hidrawRefusing = false;
        // The hidraw syspath is the HID syspath plus the node path without "/dev/", e.g.
        // "hidraw3".
        const std::string raw = shown.hidSyspath + "/" + HubNode(index).substr(5);
        umockdev_testbed_uevent(testbed_, raw.c_str(), "change");
    }
}

int UmockdevMachine::HandleIoctl(_UMockdevIoctlBase*, _UMockdevIoctlClient* client, void* self) {
    // Turns Answer's result into the gboolean that the handle-ioctl signal returns.
    return static_cast<UmockdevMachine*>(self)->Answer(client) ? TRUE : FALSE;
}

// A hub asked to vanish while being opened is unplugged as its node opens:
// the program holds a node whose device is gone.
void UmockdevMachine::ClientConnected(_UMockdevIoctlBase*, _UMockdevIoctlClient* client, void* self) {
    auto& machine = *static_cast<UmockdevMachine*>(self);
    const std::lock_guard lock(machine.mutex_);
    // Unknown nodes and nodes of other devices are ignored.
    const auto owner = machine.owners_.find(umockdev_ioctl_client_get_devnode(client));
    if (owner == machine.owners_.end() || !owner->second.hub) return;
    // erase returns the count removed, so the hub unplugs only on the first open after
    // VanishOnNextOpen.
    if (machine.vanishOnOpen_.erase(owner->second.index)) machine.hub_.device(owner->second.index).Unplug();
}

bool UmockdevMachine::Answer(_UMockdevIoctlClient* client) {
    const std::lock_guard lock(mutex_);
    const std::string node = umockdev_ioctl_client_get_devnode(client);
    const auto owner = owners_.find(node);
    // A node with no owner fails with ENODEV.
    if (owner == owners_.end()) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return true;
    }
    if (!owner->second.usbfs) return AnswerHidraw(client, owner->second);
    Shown& hub = shown_[static_cast<size_t>(owner->second.index)];
    // A USB device's node answers while that device is there, but what was
    // submitted before it went away can still be reaped, as from the kernel.
    const gulong request = umockdev_ioctl_client_get_request(client);
    const bool reap = request == USBDEVFS_REAPURB || request == USBDEVFS_REAPURBNDELAY;
    // The node counts as gone when the hub is not present, when it has moved to a new node after
    // re-enumerating, or when it is Absent.
    const bool gone =
        !hub.present || hub.usbNode != node || hub_.ModeOf(owner->second.index) == sim::HubMode::Absent;
    // While the device is there, reaping always goes through; once it is gone, only when Reapable
    // allows it.
    if (reap && (!gone || Reapable(client))) {
        Reap(client);
        return true;
    }
    if (gone) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return true;
    }
    return AnswerUsbfs(client, hub, owner->second.index);
}

}  // namespace nuv::testing
