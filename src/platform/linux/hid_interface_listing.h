// The machine's HID interfaces as Windows lists them: one per top-level
// collection of every HID device (read from its report descriptor), in the
// order of the devices' places in the device tree. A device with a hidraw
// node is reached through that node. A USB HID interface without one (its
// kernel driver, such as hid-sensor-hub, starts it without hidraw, or no
// driver holds it) is reached through the USB device's usbfs node.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/hid_services.h"

namespace nuv {

enum class HidRoute { Hidraw, Usbfs };

// Where a USB interface is: its device's bus number and address, and its number.
struct UsbInterfacePlace {
    uint8_t bus = 0;
    uint8_t address = 0;
    uint8_t interfaceNumber = 0;
};

struct HidInterface {
    // "/dev/hidraw3"; with several collections "/dev/hidraw3#col02";
    // through usbfs "/dev/bus/usb/001/005:1.0", "/dev/bus/usb/001/005:1.0#col02".
    std::string path;
    HidRoute route = HidRoute::Hidraw;
    std::string node;          // the hidraw node, or the USB device's usbfs node
    std::string nodeSyspath;   // the sysfs device of that node: names this appearance of it
    UsbInterfacePlace usb;     // usbfs route
    std::string heldBy;        // usbfs route: the kernel drivers holding the interface, or ""
    bool vendorDefined = false;   // the device has a vendor-defined collection (page 0xFF00 and above)
    HidCaps caps;
    HidAttributes attributes;
    std::shared_ptr<const std::vector<uint8_t>> descriptor;   // the device's report descriptor
};

// Reads the report descriptor of a USB HID interface from the device itself,
// for an interface that no kernel driver holds (sysfs then has none); empty
// when it cannot.
using DeviceDescriptorReader = std::function<std::vector<uint8_t>(const UsbInterfacePlace&)>;

std::vector<HidInterface> ListHidInterfaces(const DeviceDescriptorReader& readFromDevice);

}  // namespace nuv
