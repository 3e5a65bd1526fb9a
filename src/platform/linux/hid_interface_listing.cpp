/*
 * Lists the present HID interfaces through udev in two passes: every hidraw node, then every
 * HID-class USB interface that has no hidraw node, which is reached over usbfs with the driver
 * holding it recorded. The first pass fills the set of USB interfaces with nodes that the second
 * pass skips, so they must run in that order. The devices found are sorted by their place in the
 * sysfs tree, then each becomes one HidInterface per top-level collection of its report
 * descriptor.
 */
#include "platform/linux/hid_interface_listing.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

#include "platform/linux/hidraw_interface_path.h"
#include "platform/linux/report_descriptor.h"
#include "platform/linux/udev_handles.h"
#include "platform/linux/usb_hardware_ids.h"

namespace nuv {

namespace {

// The kernel keeps report descriptors within 4 KB; anything longer is cut.
constexpr std::size_t kLongestDescriptor = 16 * 1024;
// bInterfaceClass is compared as text, two hex digits, so an attribute that is missing or written
// otherwise never counts as HID.
constexpr const char* kHidClass = "03";

// One HID device before its collections are listed.
struct Device {
    std::string sortKey;           // its place in the device tree
    std::string pathBase;          // the interface path without the collection suffix
    HidInterface interface;        // all but path and caps
    std::vector<uint8_t> descriptor;
};

std::string Syspath(udev_device* device) { return UdevText(udev_device_get_syspath(device)); }
std::string Attribute(udev_device* device, const char* name) {
    return UdevText(udev_device_get_sysattr_value(device, name));
}

// Reads in 4096-byte chunks, retrying a read interrupted by a signal, until end of file, an error
// or at least kLongestDescriptor bytes; a file that cannot be opened gives no bytes. Short reads
// can overshoot, e.g. 16380 bytes plus a 4096-byte chunk is 20476, so the result is cut back to
// 16384.
std::vector<uint8_t> ReadSysfsFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    uint8_t chunk[4096];
    while (bytes.size() < kLongestDescriptor) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    close(fd);
    if (bytes.size() > kLongestDescriptor) bytes.resize(kLongestDescriptor);
    return bytes;
}

// HID_ID of a HID device: "bus:vendor:product", each in hexadecimal ("0003:00001EE9:00005150").
bool ReadHidId(udev_device* hid, HidAttributes& attributes) {
    const std::string id = UdevText(udev_device_get_property_value(hid, "HID_ID"));
    unsigned bus = 0, vendor = 0, product = 0;
    int end = 0;
    if (std::sscanf(id.c_str(), "%x:%x:%x%n", &bus, &vendor, &product, &end) != 3 ||
        static_cast<std::size_t>(end) != id.size())
        return false;
    attributes.vendorId = static_cast<uint16_t>(vendor);
    attributes.productId = static_cast<uint16_t>(product);
    return true;
}

// strtoul gives 0 for a missing or non-numeric attribute, and the cast keeps the low 8 bits, so
// 300 would become 44.
uint8_t DecimalAttribute(udev_device* device, const char* name) {
    return static_cast<uint8_t>(std::strtoul(Attribute(device, name).c_str(), nullptr, 10));
}

// A failed enumeration or scan visits nothing, and a listed device that cannot be opened from its
// syspath is skipped; devtype, when given, must match the DEVTYPE property.
void ForEachDevice(udev* context, const char* subsystem, const char* devtype,
                   const std::function<void(udev_device*)>& visit) {
    const UdevPtr<udev_enumerate> enumerate(udev_enumerate_new(context));
    if (!enumerate) return;
    udev_enumerate_add_match_subsystem(enumerate.get(), subsystem);
    if (devtype != nullptr) udev_enumerate_add_match_property(enumerate.get(), "DEVTYPE", devtype);
    if (udev_enumerate_scan_devices(enumerate.get()) < 0) return;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
        const UdevPtr<udev_device> device(udev_device_new_from_syspath(context, udev_list_entry_get_name(entry)));
        if (device) visit(device.get());
    }
}

// The usb_device above a node or interface; nothing for a device on another bus.
udev_device* UsbDeviceOf(udev_device* device) {
    return udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
}

// sortKey starts as the hidraw syspath and becomes the parent hid device's syspath when there is
// one, the same key the second pass uses, so both routes sort by HID device. Vendor and product
// stay 0 without a readable HID_ID, and the version stays 0 for a device not on USB.
void ListHidrawDevices(udev* context, std::vector<Device>& devices, std::set<std::string>& interfacesWithNodes) {
    ForEachDevice(context, "hidraw", nullptr, [&](udev_device* raw) {
        const std::string node = UdevText(udev_device_get_devnode(raw));
        if (node.empty()) return;
        Device device;
        device.pathBase = node;
        device.interface.route = HidRoute::Hidraw;
        device.interface.node = node;
        device.interface.nodeSyspath = Syspath(raw);
        device.sortKey = device.interface.nodeSyspath;
        if (udev_device* hid = udev_device_get_parent_with_subsystem_devtype(raw, "hid", nullptr)) {
            device.descriptor = ReadSysfsFile(Syspath(hid) + "/report_descriptor");
            ReadHidId(hid, device.interface.attributes);
            device.sortKey = Syspath(hid);
        }
        // Recorded so that the second pass does not list this USB interface again over usbfs.
        if (udev_device* usbInterface = udev_device_get_parent_with_subsystem_devtype(raw, "usb", "usb_interface"))
            interfacesWithNodes.insert(Syspath(usbInterface));
        if (udev_device* usb = UsbDeviceOf(raw))
            device.interface.attributes.versionNumber = ParseHex16(Attribute(usb, "bcdDevice")).value_or(0);
        devices.push_back(std::move(device));
    });
}

// The HID devices that USB interfaces hold, by the interface's sysfs path.
std::map<std::string, std::string> HidDevicesByInterface(udev* context) {
    // Keyed by the hid device's direct parent; if two hid devices share a parent, the one visited
    // last wins.
    std::map<std::string, std::string> hidOf;
    ForEachDevice(context, "hid", nullptr, [&](udev_device* hid) {
        if (udev_device* parent = udev_device_get_parent(hid)) hidOf[Syspath(parent)] = Syspath(hid);
    });
    return hidOf;
}

// "hid-sensor-hub (through usbhid)": the HID driver that starts the device
// without a hidraw node, and the USB driver below it.
std::string HeldBy(udev* context, udev_device* usbInterface, const std::string& hidSyspath) {
    // Either driver alone when the other is unbound, empty when neither is; the hid device is
    // opened afresh from its syspath because only the path was kept.
    const std::string usbDriver = UdevText(udev_device_get_driver(usbInterface));
    std::string hidDriver;
    if (!hidSyspath.empty()) {
        const UdevPtr<udev_device> hid(udev_device_new_from_syspath(context, hidSyspath.c_str()));
        if (hid) hidDriver = UdevText(udev_device_get_driver(hid.get()));
    }
    if (hidDriver.empty()) return usbDriver;
    if (usbDriver.empty()) return hidDriver;
    return hidDriver + " (through " + usbDriver + ")";
}

void ListUsbInterfacesWithoutNodes(udev* context, const DeviceDescriptorReader& readFromDevice,
                                   const std::set<std::string>& interfacesWithNodes, std::vector<Device>& devices) {
    const std::map<std::string, std::string> hidOf = HidDevicesByInterface(context);
    ForEachDevice(context, "usb", "usb_interface", [&](udev_device* usbInterface) {
        const std::string syspath = Syspath(usbInterface);
        if (Attribute(usbInterface, "bInterfaceClass") != kHidClass || interfacesWithNodes.count(syspath)) return;
        udev_device* usb = UsbDeviceOf(usbInterface);
        if (usb == nullptr) return;
        Device device;
        HidInterface& interface = device.interface;
        interface.route = HidRoute::Usbfs;
        interface.usb = {DecimalAttribute(usb, "busnum"), DecimalAttribute(usb, "devnum"),
                         static_cast<uint8_t>(ParseHex16(Attribute(usbInterface, "bInterfaceNumber")).value_or(0))};
        // Fallback node when udev names none: bus and address zero-padded to three digits, e.g.
        // bus 1, address 5 gives /dev/bus/usb/001/005.
        char node[32];
        std::snprintf(node, sizeof node, "/dev/bus/usb/%03u/%03u", interface.usb.bus, interface.usb.address);
        interface.node = UdevText(udev_device_get_devnode(usb));
        if (interface.node.empty()) interface.node = node;
        interface.nodeSyspath = Syspath(usb);
        interface.attributes = {ParseHex16(Attribute(usb, "idVendor")).value_or(0),
                                ParseHex16(Attribute(usb, "idProduct")).value_or(0),
                                ParseHex16(Attribute(usb, "bcdDevice")).value_or(0)};
        // pathBase is the node plus the interface part of the sysname from its last colon, e.g.
        // ":1.0"; a sysname without a colon is appended whole after a colon.
        const std::string name = UdevText(udev_device_get_sysname(usbInterface));   // "1-1:1.0"
        const std::size_t colon = name.rfind(':');
        device.pathBase = interface.node + (colon == std::string::npos ? ":" + name : name.substr(colon));
        const auto hid = hidOf.find(syspath);
        const std::string hidSyspath = hid != hidOf.end() ? hid->second : "";
        interface.heldBy = HeldBy(context, usbInterface, hidSyspath);
        // The descriptor comes from the kernel's sysfs copy when a HID device sits on the
        // interface, otherwise from the device itself through the caller's reader.
        device.descriptor = !hidSyspath.empty() ? ReadSysfsFile(hidSyspath + "/report_descriptor")
                                                : readFromDevice(interface.usb);
        device.sortKey = !hidSyspath.empty() ? hidSyspath : syspath;
        devices.push_back(std::move(device));
    });
}

// Windows lists a device that shows no collection at all once, with no usage.
void AppendCollections(const Device& device, std::vector<HidInterface>& interfaces) {
    std::vector<TopLevelCollection> collections =
        TopLevelCollections(device.descriptor.data(), device.descriptor.size());
    // A descriptor that yields no collection still gives one interface, with usage page and usage
    // 0.
    if (collections.empty()) collections.push_back({});
    // One copy of the descriptor, shared by all of the device's interfaces.
    const auto descriptor = std::make_shared<const std::vector<uint8_t>>(device.descriptor);
    // vendorDefined is set on every collection of the device when any of them has a vendor usage
    // page (0xFF00 and up).
    const bool vendorDefined = std::any_of(collections.begin(), collections.end(),
                                           [](const TopLevelCollection& c) { return c.usagePage >= 0xFF00; });
    const int count = static_cast<int>(collections.size());
    for (int i = 0; i < count; ++i) {
        HidInterface interface = device.interface;
        interface.path = HidrawInterfacePath(device.pathBase, i, count);
        interface.caps = {collections[static_cast<std::size_t>(i)].usagePage,
                          collections[static_cast<std::size_t>(i)].usage};
        interface.vendorDefined = vendorDefined;
        interface.descriptor = descriptor;
        interfaces.push_back(std::move(interface));
    }
}

}  // namespace

std::vector<HidInterface> ListHidInterfaces(const DeviceDescriptorReader& readFromDevice) {
    // Without a udev context there are no interfaces, and so the callers find no device.
    const UdevPtr<udev> context(udev_new());
    if (!context) return {};
    std::vector<Device> devices;
    std::set<std::string> interfacesWithNodes;
    ListHidrawDevices(context.get(), devices, interfacesWithNodes);
    ListUsbInterfacesWithoutNodes(context.get(), readFromDevice, interfacesWithNodes, devices);
    // Stable, so entries with equal keys keep their pass order, hidraw before usbfs.
    std::stable_sort(devices.begin(), devices.end(),
                     [](const Device& a, const Device& b) { return a.sortKey < b.sortKey; });
    std::vector<HidInterface> interfaces;
    for (const Device& device : devices) AppendCollections(device, interfaces);
    return interfaces;
}

}  // namespace nuv
