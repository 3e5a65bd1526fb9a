/*
 * Opens a USB device by bus and address with its own libusb context, then speaks to one HID
 * interface over the control endpoint. Open() finds the device and only opens it. Hold() detaches
 * the kernel driver and claims the interface. Release() and the destructor undo those two steps in
 * reverse. Feature() and ReadReportDescriptor() send class and standard requests addressed to the
 * interface number. They work whether or not the interface is held.
 */
#include "platform/linux/usb_hid_link.h"

#include <libusb.h>

namespace nuv {

namespace {

// As long as the kernel waits for its own control requests.
constexpr unsigned kTimeoutMs = 5000;

// libusb's direction, type and recipient are separate enumerations: combined as plain bits.
constexpr uint8_t RequestType(unsigned direction, unsigned type, unsigned recipient) {
    // For example, the OUT, class and interface bits make 0x21 for SET_REPORT. The IN bit added to
    // them gives the GET_REPORT type.
    return static_cast<uint8_t>(direction | type | recipient);
}
constexpr uint8_t kClassToInterface =
    RequestType(LIBUSB_ENDPOINT_OUT, LIBUSB_REQUEST_TYPE_CLASS, LIBUSB_RECIPIENT_INTERFACE);
constexpr uint8_t kClassFromInterface =
    RequestType(LIBUSB_ENDPOINT_IN, LIBUSB_REQUEST_TYPE_CLASS, LIBUSB_RECIPIENT_INTERFACE);
constexpr uint8_t kStandardFromInterface =
    RequestType(LIBUSB_ENDPOINT_IN, LIBUSB_REQUEST_TYPE_STANDARD, LIBUSB_RECIPIENT_INTERFACE);
constexpr uint8_t kSetReport = 0x09, kGetReport = 0x01;
constexpr uint16_t kFeatureReport = 3;
constexpr uint8_t kHidDescriptor = 0x21, kReportDescriptor = 0x22;
constexpr uint16_t kLongestDescriptor = 4096;

// The report descriptor's length, from the HID descriptor that follows the
// interface descriptor in the active configuration; the longest the kernel
// accepts when it is not there.
uint16_t ReportDescriptorLength(libusb_device* device, uint8_t interfaceNumber) {
    libusb_config_descriptor* config = nullptr;
    // Without a configuration descriptor, the full 4096 bytes are asked for. The device then
    // answers with what it has.
    if (libusb_get_active_config_descriptor(device, &config) != 0) return kLongestDescriptor;
    uint16_t length = kLongestDescriptor;
    for (int i = 0; i < config->bNumInterfaces; ++i) {
        const libusb_interface& interface = config->interface[i];
        if (interface.num_altsetting < 1 || interface.altsetting[0].bInterfaceNumber != interfaceNumber) continue;
        const unsigned char* extra = interface.altsetting[0].extra;
        const int size = interface.altsetting[0].extra_length;
        // HID descriptor: bLength, bDescriptorType 0x21, bcdHID, bCountryCode, bNumDescriptors,
        // then (bDescriptorType, wDescriptorLength) per descriptor.
        for (int at = 0; at + 1 < size && extra[at] >= 2; at += extra[at]) {
            if (extra[at + 1] != kHidDescriptor) continue;
            // The per-descriptor entries start 6 bytes into the HID descriptor. Each three-byte
            // entry must end inside both the descriptor and the extra bytes. For example, with
            // bLength 9, only the entry at offset 6 is read; bytes 0x34 and 0x01 give a length of
            // 308.
            for (int entry = at + 6; entry + 2 < at + extra[at] && entry + 2 < size; entry += 3)
                if (extra[entry] == kReportDescriptor)
                    length = static_cast<uint16_t>(extra[entry + 1] | extra[entry + 2] << 8);
        }
    }
    // The length has already been copied out, so the configuration descriptor can be freed.
    libusb_free_config_descriptor(config);
    return length;
}

}  // namespace

std::unique_ptr<UsbHidLink> UsbHidLink::Open(const UsbInterfacePlace& place, int& error) {
    // A context per link: it lists the devices present now, and nothing is shared between links.
    libusb_context* context = nullptr;
    error = libusb_init(&context);
    if (error != 0) return nullptr;
    libusb_device** devices = nullptr;
    const ssize_t count = libusb_get_device_list(context, &devices);
    libusb_device_handle* handle = nullptr;
    // If no device matches, the error is LIBUSB_ERROR_NO_DEVICE. If the list itself failed, the
    // error is its negative count.
    error = count < 0 ? static_cast<int>(count) : LIBUSB_ERROR_NO_DEVICE;
    for (ssize_t i = 0; i < count; ++i) {
        if (libusb_get_bus_number(devices[i]) != place.bus || libusb_get_device_address(devices[i]) != place.address)
            continue;
        error = libusb_open(devices[i], &handle);
        break;
    }
    // The device list is freed with its references dropped. The opened handle keeps its own
    // reference to the device.
    if (count >= 0) libusb_free_device_list(devices, 1);
    if (handle == nullptr) {
        libusb_exit(context);
        // If nothing was opened but no error was recorded, a nonzero code is still reported. This
        // way callers can rely on error != 0 whenever null is returned.
        if (error == 0) error = LIBUSB_ERROR_OTHER;
        return nullptr;
    }
    return std::unique_ptr<UsbHidLink>(new UsbHidLink(context, handle, place.interfaceNumber));
}

UsbHidLink::~UsbHidLink() {
    // The interface is released and the driver reattached while the handle is still open. Both
    // calls need the handle, so this has to come before closing it.
    Release();
    libusb_close(handle_);
    libusb_exit(context_);
}

int UsbHidLink::Hold() {
    if (claimed_) return 0;
    const int active = libusb_kernel_driver_active(handle_, interface_);
    // A negative answer is a libusb error and is returned as it is. Zero means no driver is bound,
    // so only claiming is needed.
    if (active < 0) return active;
    if (active == 1) {
        if (const int result = libusb_detach_kernel_driver(handle_, interface_); result != 0) return result;
        detached_ = true;
    }
    if (const int result = libusb_claim_interface(handle_, interface_); result != 0) {
        // A failed claim still gives back a driver this call detached. claimed_ is false at this
        // point, so Release() only reattaches the driver.
        Release();
        return result;
    }
    claimed_ = true;
    return 0;
}

void UsbHidLink::Release() {
    // Each step runs only for what this link did. Repeated calls, and a call after a failed
    // Hold(), do nothing more.
    if (claimed_) libusb_release_interface(handle_, interface_);
    claimed_ = false;
    if (detached_) libusb_attach_kernel_driver(handle_, interface_);
    detached_ = false;
}

int UsbHidLink::Feature(bool send, uint8_t* report, uint32_t length) {
    if (report == nullptr || length < 1 || length > 0xFFFF) return LIBUSB_ERROR_INVALID_PARAM;
    const uint8_t reportId = report[0];
    // With report ID 0, byte 0 is skipped. For example, 65 bytes send 64 from report+1 with wValue
    // 0x0300, while ID 5 in 64 bytes sends all 64 with wValue 0x0305.
    uint8_t* data = reportId == 0 ? report + 1 : report;
    const auto size = static_cast<uint16_t>(reportId == 0 ? length - 1 : length);
    const auto value = static_cast<uint16_t>(kFeatureReport << 8 | reportId);
    const int result = libusb_control_transfer(handle_, send ? kClassToInterface : kClassFromInterface,
                                               send ? kSetReport : kGetReport, value, interface_, data, size,
                                               kTimeoutMs);
    // The number of bytes transferred is dropped: a short transfer still counts as success.
    return result < 0 ? result : 0;
}

std::vector<uint8_t> UsbHidLink::ReadReportDescriptor() {
    std::vector<uint8_t> descriptor(ReportDescriptorLength(libusb_get_device(handle_), interface_));
    const int result = libusb_control_transfer(handle_, kStandardFromInterface, LIBUSB_REQUEST_GET_DESCRIPTOR,
                                               static_cast<uint16_t>(kReportDescriptor << 8), interface_,
                                               descriptor.data(), static_cast<uint16_t>(descriptor.size()),
                                               kTimeoutMs);
    // A failed or empty answer leaves an empty vector. Otherwise the vector is cut to the bytes
    // the device returned.
    descriptor.resize(result > 0 ? static_cast<std::size_t>(result) : 0);
    return descriptor;
}

}  // namespace nuv
