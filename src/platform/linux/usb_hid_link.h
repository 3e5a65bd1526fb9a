// A USB HID interface reached past its kernel driver, through the USB
// device's usbfs node with libusb: the HID class requests on the control
// endpoint that hidraw would send for it (SET_REPORT / GET_REPORT, report
// type Feature, wValue = (3 << 8) | report ID, wIndex = the interface).
//
// Opening the device leaves the interface with its driver; Hold() takes it
// from the driver (detach, claim) for as long as the link lives, and the
// link's end gives it back (release, attach), so that the kernel starts the
// device again as before. Results are libusb error codes (0: success).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/linux/hid_interface_listing.h"

struct libusb_context;
struct libusb_device_handle;

namespace nuv {

class UsbHidLink {
public:
    // Opens the USB device at the interface's place without touching the
    // interface; null with the libusb error in error.
    static std::unique_ptr<UsbHidLink> Open(const UsbInterfacePlace& place, int& error);
    ~UsbHidLink();
    UsbHidLink(const UsbHidLink&) = delete;
    UsbHidLink& operator=(const UsbHidLink&) = delete;

    // Takes the interface from its kernel driver and claims it; does nothing
    // when already held.
    int Hold();
    bool held() const { return claimed_; }
    // Gives the interface back to the driver it was taken from.
    void Release();

    // One feature report in hidraw's layout: byte 0 is the report ID; a
    // report ID of 0 is not sent (the device's reports carry none), and a
    // fetched report without one keeps byte 0 as it was.
    int Feature(bool send, uint8_t* report, uint32_t length);

    // GET_DESCRIPTOR of the interface's report descriptor.
    std::vector<uint8_t> ReadReportDescriptor();

private:
    UsbHidLink(libusb_context* context, libusb_device_handle* handle, uint8_t interfaceNumber)
        : context_(context), handle_(handle), interface_(interfaceNumber) {}

    libusb_context* context_;
    libusb_device_handle* handle_;
    uint8_t interface_;
    bool claimed_ = false;
    bool detached_ = false;   // the kernel driver was detached by this link
};

}  // namespace nuv
