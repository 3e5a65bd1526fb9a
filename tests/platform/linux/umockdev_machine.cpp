/*
 * Stands in for the kernel's USB and hidraw side so the Linux device code can be tested without
 * hardware. Sync and SyncHub rebuild umockdev's sysfs tree from the simulated hubs: each hub is a
 * USB device named "1-N", holding an interface, a hid device and a hidraw node, and they read back
 * its `authorized` attribute. AddInterface records each hid device's syspath for RemoveInterface.
 * The ioctl handler attached to every node sends feature reports to the hub firmware through
 * Answer. The handler and Sync both take the mutex, so they see the same tree and node owners.
 */
#include "platform/linux/umockdev_machine.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <umockdev.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "wire/wire_format.h"

namespace nuv::testing {

namespace {

namespace fs = std::filesystem;

// A file that the system refuses to open for reading and writing even to a
// privileged user: a refusing node is a link to it.
constexpr const char* kRefusingFile = "/sys/kernel/notes";
constexpr uint16_t kSensorUsagePage = 0x0020;
constexpr uint16_t kSensorUsage = 0x0001;

// Pads to four hex digits, so 0x1A is "001a", or "001A" when upper is set.
std::string Hex4(uint16_t value, bool upper) {
    char text[8];
    std::snprintf(text, sizeof text, upper ? "%04X" : "%04x", value);
    return text;
}

// One application collection per usage pair, each with a 63-byte feature
// report; several collections get report IDs 1, 2, ...
std::vector<uint8_t> ReportDescriptor(const std::vector<wire::UsagePair>& collections) {
    // Usage page and usage are written low byte first. Only with more than one collection does
    // each one carry a report ID, so two collections get IDs 1 and 2, and a single collection gets
    // none.
    std::vector<uint8_t> d;
    uint8_t reportId = 1;
    for (const wire::UsagePair& pair : collections) {
        const std::vector<uint8_t> collection = {
            0x06, static_cast<uint8_t>(pair.usagePage & 0xFF), static_cast<uint8_t>(pair.usagePage >> 8),
            0x0A, static_cast<uint8_t>(pair.usage & 0xFF), static_cast<uint8_t>(pair.usage >> 8),
            0xA1, 0x01};
        d.insert(d.end(), collection.begin(), collection.end());
        if (collections.size() > 1) d.insert(d.end(), {0x85, reportId++});
        d.insert(d.end(), {0x09, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x3F, 0xB1, 0x02, 0xC0});
    }
    return d;
}

// Hubs sit on bus 1 and other devices on bus 2, numbered from 1: hub 0 is "1-1" and other device 2
// is "2-3".
std::string UsbName(bool hub, int index) { return (hub ? "1-" : "2-") + std::to_string(index + 1); }

}  // namespace

std::string UmockdevUnavailableReason() {
    // Only looks for the preload library's name in LD_PRELOAD; it does not check that umockdev
    // actually works.
    const char* preload = std::getenv("LD_PRELOAD");
    if (preload == nullptr || std::strstr(preload, "libumockdev-preload") == nullptr)
        return "umockdev's preload library is not active; run the tests under umockdev-wrapper";
    return "";
}

// Through a link outside /sys, as a node reaches it: umockdev diverts /sys itself.
bool RefusingFileRefuses() {
    // The process id keeps parallel test processes from sharing the link, and the remove clears
    // one left over from an earlier run.
    const fs::path link = fs::temp_directory_path() / ("nuv-refusing-" + std::to_string(getpid()));
    std::error_code error;
    fs::remove(link, error);
    fs::create_symlink(kRefusingFile, link, error);
    if (error) return false;
    const int fd = open(link.c_str(), O_RDWR | O_CLOEXEC);
    // errno is saved before close can overwrite it. Only a refusal (EACCES or EPERM) counts; any
    // other failure to open, or a successful open, gives false.
    const int openError = errno;
    if (fd >= 0) close(fd);
    fs::remove(link, error);
    return fd < 0 && (openError == EACCES || openError == EPERM);
}

UmockdevMachine::UmockdevMachine(sim::SimulatedSensorHub& hub) : hub_(hub) {
    testbed_ = umockdev_testbed_new();
    gchar* root = umockdev_testbed_get_root_dir(testbed_);
    // The root directory string belongs to the caller, so it is copied and freed here.
    root_ = root;
    g_free(root);
    handler_ = umockdev_ioctl_base_new();
    // Passing this as user data is what lets the static HandleIoctl reach the machine.
    g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(&UmockdevMachine::HandleIoctl), this);
}

UmockdevMachine::~UmockdevMachine() {
    // Each handler is detached from its node before the handler and testbed are released.
    for (const std::string& node : attached_) umockdev_testbed_detach_ioctl(testbed_, node.c_str(), nullptr);
    g_object_unref(handler_);
    g_object_unref(testbed_);
}

std::string UmockdevMachine::HubUsbSyspath(int hub) const { return "/sys/devices/" + UsbName(true, hub); }

// Reads only the first line. A missing file gives "".
std::string UmockdevMachine::ReadAttribute(const std::string& syspath, const std::string& name) const {
    std::ifstream in(root_ + syspath + "/" + name);
    std::string value;
    std::getline(in, value);
    return value;
}

// The attribute file must already exist in the tree, so the hub needs a Sync first. The overloads
// without an error_code throw if the device directory is missing.
void UmockdevMachine::RefuseAuthorizedWrites(int hub) {
    const fs::path file = root_ + HubUsbSyspath(hub) + "/authorized";
    fs::remove(file);
    fs::create_symlink(kRefusingFile, file);
}

std::string UmockdevMachine::Authorized(int hub) const { return ReadAttribute(HubUsbSyspath(hub), "authorized"); }

void UmockdevMachine::AddUsbDevice(const std::string& name, uint16_t vendorId, uint16_t productId,
                                   uint16_t revision) {
    const std::string vid = Hex4(vendorId, false), pid = Hex4(productId, false), rev = Hex4(revision, false);
    // PRODUCT gives the revision in decimal while bcdDevice is hex: revision 0x0100 becomes
    // bcdDevice "0100" but PRODUCT ends in "/256".
    const std::string product = vid + "/" + pid + "/" + std::to_string(revision);
    std::vector<const char*> attributes = {"idVendor", vid.c_str(), "idProduct", pid.c_str(), "bcdDevice",
                                           rev.c_str(), "authorized", "1", nullptr};
    std::vector<const char*> properties = {"DEVTYPE", "usb_device", "PRODUCT", product.c_str()};
    if (udevDatabase_) {
        properties.insert(properties.end(), {"ID_VENDOR_ID", vid.c_str(), "ID_MODEL_ID", pid.c_str(),
                                             "ID_REVISION", rev.c_str()});
    }
    // The optional udev entries come first, so the terminating null always ends the array.
    properties.push_back(nullptr);
    g_free(umockdev_testbed_add_devicev(testbed_, "usb", name.c_str(), nullptr,
                                        const_cast<gchar**>(attributes.data()),
                                        const_cast<gchar**>(properties.data())));
}

void UmockdevMachine::MakeNodeFile(const std::string& node, bool refuses) {
    const fs::path file = root_ + node;
    fs::create_directories(file.parent_path());
    std::error_code ignored;
    // The old file or link is removed first, so a node re-added with a different refusal replaces
    // it instead of failing on an existing path.
    fs::remove(file, ignored);
    if (refuses) {
        fs::create_symlink(kRefusingFile, file);
    } else {
        std::ofstream{file};
    }
}

void UmockdevMachine::AttachHandler(const std::string& node) {
    // A node name is reused each time a hub reappears, so the handler is attached once and stays
    // attached.
    if (attached_.count(node)) return;
    GError* error = nullptr;
    if (!umockdev_testbed_attach_ioctl(testbed_, node.c_str(), handler_, &error)) {
        const std::string message = error ? error->message : "unknown";
        g_clear_error(&error);
        throw std::runtime_error("cannot attach the ioctl handler to " + node + ": " + message);
    }
    attached_.insert(node);
}

void UmockdevMachine::AddInterface(const std::string& usbName, const std::string& node, uint16_t vendorId,
                                   uint16_t productId, const std::vector<uint8_t>& descriptor, bool refuses) {
    const std::string usb = "/sys/devices/" + usbName;
    const std::string interfaceName = usbName + ":1.0";
    // The tree is nested as USB device, interface "<usb>:1.0", hid device, hidraw node.
    // RemoveInterface undoes it from the bottom up.
    g_free(umockdev_testbed_add_device(testbed_, "usb", interfaceName.c_str(), usb.c_str(), "bInterfaceNumber",
                                       "00", nullptr, "DEVTYPE", "usb_interface", nullptr));
    const std::string interface = usb + "/" + interfaceName;
    char hidName[32];
    // The sequence counter gives every hid device a new name, even for the same hub added again.
    std::snprintf(hidName, sizeof hidName, "0003:%04X:%04X.%04X", vendorId, productId, ++hidSequence_);
    const std::string hidId = "0003:0000" + Hex4(vendorId, true) + ":0000" + Hex4(productId, true);
    gchar* hid = umockdev_testbed_add_device(testbed_, "hid", hidName, interface.c_str(), nullptr, "HID_ID",
                                             hidId.c_str(), "HID_NAME", "Emulated device", "HID_UNIQ", "", nullptr);
    std::vector<uint8_t> bytes = descriptor;
    umockdev_testbed_set_attribute_binary(testbed_, hid, "report_descriptor", bytes.data(),
                                          static_cast<int>(bytes.size()));
    const std::string nodeName = node.substr(node.rfind('/') + 1);
    // Drops the "hidraw" prefix: "/dev/hidraw3" gives minor "3" and dev "245:3".
    const std::string minor = nodeName.substr(6);
    const std::string dev = "245:" + minor;
    gchar* raw = umockdev_testbed_add_device(testbed_, "hidraw", nodeName.c_str(), hid, "dev", dev.c_str(), nullptr,
                                             "DEVNAME", node.c_str(), "MAJOR", "245", "MINOR", minor.c_str(),
                                             nullptr);
    umockdev_testbed_set_attribute_link(testbed_, raw, "device", "..");
    // RemoveInterface finds the hid device through this entry, keyed by node.
    hidDevices_[node] = hid;
    g_free(raw);
    g_free(hid);
    MakeNodeFile(node, refuses);
    AttachHandler(node);
}

// Children first, so that no class link is left pointing nowhere.
void UmockdevMachine::RemoveInterface(const std::string& usbName, const std::string& node) {
    const auto it = hidDevices_.find(node);
    // Nothing is recorded for the node, so removing twice or before adding does nothing.
    if (it == hidDevices_.end()) return;
    const std::string hid = it->second;
    const std::string raw = hid + "/" + node.substr(node.rfind('/') + 1);
    umockdev_testbed_remove_device(testbed_, raw.c_str());
    umockdev_testbed_remove_device(testbed_, hid.c_str());
    const std::string interface = "/sys/devices/" + usbName + "/" + usbName + ":1.0";
    umockdev_testbed_remove_device(testbed_, interface.c_str());
    hidDevices_.erase(it);
}

void UmockdevMachine::RemoveUsbDevice(const std::string& usbName, const std::string& node) {
    RemoveInterface(usbName, node);
    const std::string usb = "/sys/devices/" + usbName;
    // The existence check allows removing a USB device whose directory is already gone.
    if (fs::exists(root_ + usb)) umockdev_testbed_remove_device(testbed_, usb.c_str());
}

void UmockdevMachine::AddOtherDevice(sim::OtherInterface other) {
    const std::lock_guard lock(mutex_);
    const int index = others_++;
    const std::string name = UsbName(false, index);
    // The offset of 100 keeps other devices' nodes apart from hub nodes "/dev/hidrawN" while there
    // are fewer than 100 hubs.
    const std::string node = "/dev/hidraw" + std::to_string(100 + index);
    AddUsbDevice(name, other.vendorId, other.productId, other.revision);
    AddInterface(name, node, other.vendorId, other.productId, ReportDescriptor({{other.usagePage, other.usage}}),
                 other.openFails);
    // hub=false makes Answer stall every feature report on this node.
    owners_[node] = {false, index};
}

void UmockdevMachine::Sync() {
    const std::lock_guard lock(mutex_);
    // Hubs added since the last Sync start as not present, so SyncHub adds them.
    shown_.resize(static_cast<size_t>(hub_.DeviceCount()));
    for (int i = 0; i < hub_.DeviceCount(); ++i) SyncHub(i);
}

// The kernel's side: a write of `authorized` takes the interfaces away or
// brings them back; a hub that changed its USB identity (a mode switch) or
// left the bus is a USB device gone, and maybe a new one.
void UmockdevMachine::SyncHub(int index) {
    Shown& shown = shown_[static_cast<size_t>(index)];
    sim::SimDevice& device = hub_.device(index);
    const std::string usbName = UsbName(true, index);
    const std::string node = HubNode(index);

    if (shown.present) {
        // `authorized` is read before the identity checks, so a de-authorisation removes the node
        // in this same Sync. The nodeRemoved guards make a "0" count once, not on every Sync.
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
    if (shown.present && (!present || mode != shown.mode || productId != shown.productId ||
                          revision != shown.revision)) {
        RemoveUsbDevice(usbName, node);
        // Positional reset: present, mode, productId, revision, interface, incarnation. Only the
        // de-authorisation count survives. Because interface is now false, a hub that switched
        // mode is re-added as a USB device and gets its interface again in the same call.
        shown = {false, sim::HubMode::Absent, 0, 0, false, 0, shown.deauthorizations};
    }
    if (present && !shown.present) {
        AddUsbDevice(usbName, device.config().vendorId, productId, revision);
        shown = {true, mode, productId, revision, false, 0, shown.deauthorizations};
    }

    const bool interface = present && device.Visible();
    // A new incarnation means the hub enumerated again, so the old interface is replaced even
    // while it stays visible.
    if (shown.interface && (!interface || device.incarnation() != shown.incarnation)) {
        RemoveInterface(usbName, node);
        shown.interface = false;
    }
    if (interface && !shown.interface) {
        std::vector<wire::UsagePair> collections;
        // The sensor collection is put first, so it gets report ID 1 and the hub's own usage gets
        // 2.
        if (sensorFirst_.count(index)) collections.push_back({kSensorUsagePage, kSensorUsage});
        collections.push_back(device.CurrentUsage());
        AddInterface(usbName, node, device.config().vendorId, productId, ReportDescriptor(collections),
                     device.config().openFails);
        owners_[node] = {true, index};
        shown.interface = true;
        shown.incarnation = device.incarnation();
    }
}

int UmockdevMachine::HandleIoctl(_UMockdevIoctlBase*, _UMockdevIoctlClient* client, void* self) {
    // Answer completes the client on every path and always returns true, so every ioctl on these
    // nodes is handled here.
    return static_cast<UmockdevMachine*>(self)->Answer(client) ? TRUE : FALSE;
}

// hidraw's side: the descriptor size that tells a hidraw node, and the
// feature reports carried to the hub's firmware. A node whose hub changed
// since it was opened answers ENODEV, as a hidraw node does once its device
// is gone; a hub that refuses a transfer stalls it (EPIPE).
bool UmockdevMachine::Answer(_UMockdevIoctlClient* client) {
    const std::lock_guard lock(mutex_);
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* argument = umockdev_ioctl_client_get_arg(client);
    const std::string node = umockdev_ioctl_client_get_devnode(client);
    const auto owner = owners_.find(node);
    GError* error = nullptr;

    // The incarnation the descriptor-size request of the open found.
    constexpr const char* kOpened = "nuv-opened-incarnation";
    bool stale = owner == owners_.end();
    if (!stale && owner->second.hub) {
        sim::SimDevice& device = hub_.device(owner->second.index);
        hub_.ModeOf(owner->second.index);
        // Adding 1 keeps 0 for "not visible". A client that first asked at incarnation 2 stores 3.
        // After the hub re-enumerates, now is 4, so the client gets ENODEV.
        const uintptr_t now = device.Visible() ? device.incarnation() + 1u : 0u;
        auto opened = reinterpret_cast<uintptr_t>(g_object_get_data(G_OBJECT(client), kOpened));
        // The first ioctl on a client records the incarnation it found. Later ones are checked
        // against it.
        if (opened == 0) {
            opened = now;
            g_object_set_data(G_OBJECT(client), kOpened, reinterpret_cast<gpointer>(opened));
        }
        stale = now == 0 || now != opened;
    }
    if (stale) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return true;
    }

    if (request == HIDIOCGRDESCSIZE) {
        UMockdevIoctlData* data = umockdev_ioctl_data_resolve(argument, 0, sizeof(int), &error);
        // A fixed size is given, whatever descriptor the node carries.
        const int size = 64;
        if (data != nullptr) std::memcpy(data->data, &size, sizeof size);
        umockdev_ioctl_client_complete(client, data != nullptr ? 0 : -1, data != nullptr ? 0 : EFAULT);
        g_clear_error(&error);
        return true;
    }
    const unsigned number = _IOC_NR(request);
    // The code treats request number 0x06 as a set-feature request and 0x07 as a get-feature
    // request (see the direction below). Any other request gets ENOTTY.
    const bool feature = _IOC_TYPE(request) == 'H' && (number == 0x06 || number == 0x07);
    if (!feature) {
        umockdev_ioctl_client_complete(client, -1, ENOTTY);
        return true;
    }
    // The buffer length is encoded in the request itself. Only exactly one feature report is
    // accepted; any other length gets EINVAL.
    const auto length = static_cast<size_t>(_IOC_SIZE(request));
    UMockdevIoctlData* data = umockdev_ioctl_data_resolve(argument, 0, length, &error);
    g_clear_error(&error);
    if (data == nullptr || length != wire::kFeatureReportSize) {
        umockdev_ioctl_client_complete(client, -1, data == nullptr ? EFAULT : EINVAL);
        return true;
    }
    if (!owner->second.hub) {
        umockdev_ioctl_client_complete(client, -1, EPIPE);   // other devices know none of our reports
        return true;
    }
    std::array<uint8_t, wire::kFeatureReportSize> report{};
    std::memcpy(report.data(), data->data, report.size());
    const sim::Direction direction = number == 0x06 ? sim::Direction::Set : sim::Direction::Get;
    const sim::TransferOutcome outcome =
        hub_.Carry(owner->second.index, report.data(), direction, hub_.clock().TickCount());
    if (!outcome.ok) {
        umockdev_ioctl_client_complete(client, -1, EPIPE);
        return true;
    }
    // Only a get copies the firmware's answer back. A set returns the full length without changing
    // the caller's buffer.
    if (direction == sim::Direction::Get) std::memcpy(data->data, report.data(), report.size());
    umockdev_ioctl_client_complete(client, static_cast<glong>(length), 0);
    return true;
}

}  // namespace nuv::testing
