// The HID services on Linux. The interfaces are listed as Windows lists
// them, one per top-level collection read from each device's report
// descriptor (hid_interface_listing.h). A device with a hidraw node is used
// through that node directly; a USB HID interface without one, typically
// the sensor hub's application interface started by hid-sensor-hub, through
// libusb past its kernel driver (usb_hid_link.h), taken from the driver only
// from the first feature report until its handle is closed. Results and
// failure numbers are those of the Windows calls they stand for; errno and
// libusb's codes are translated where a call returns.
//
// A refused device file of a vendor-defined device that appeared moments ago
// is tried again while udev may still be applying its rules
// (udev_arrivals.h); a refusal that stays, and a sensor hub that a driver
// holds beyond reach, are told once on standard error (access_refusals.h).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/hid_services.h"
#include "platform/host.h"
#include "platform/linux/access_refusals.h"
#include "platform/linux/hid_interface_listing.h"
#include "platform/linux/udev_arrivals.h"
#include "platform/linux/usb_hid_link.h"

namespace nuv {

class LinuxHidServices : public HidServices {
public:
    LinuxHidServices(Clock& clock, AccessRefusals& refusals) : refusals_(refusals), arrivals_(clock) {}
    // Closes every handle still open: every interface goes back to its driver.
    ~LinuxHidServices() override { CloseAll(); }
    LinuxHidServices(const LinuxHidServices&) = delete;
    LinuxHidServices& operator=(const LinuxHidServices&) = delete;

    uint32_t GetLastError() override { return lastError_; }
    DeviceInfoSet GetInterfaceSet() override;
    bool EnumInterface(DeviceInfoSet set, uint32_t memberIndex) override;
    bool GetInterfaceDetail(DeviceInfoSet set, uint32_t memberIndex, char* pathBuffer, uint32_t bufferSize,
                            uint32_t& requiredSize) override;
    void DestroyInterfaceSet(DeviceInfoSet set) override;
    DeviceHandle OpenDevice(const std::string& path) override;
    void CloseDevice(DeviceHandle handle) override;
    bool GetPreparsedData(DeviceHandle handle, PreparsedData& data) override;
    bool GetCaps(PreparsedData data, HidCaps& caps) override;
    void FreePreparsedData(PreparsedData data) override;
    bool GetAttributes(DeviceHandle handle, HidAttributes& attributes) override;
    bool SetFeature(DeviceHandle handle, const uint8_t* report, uint32_t length) override;
    bool GetFeature(DeviceHandle handle, uint8_t* report, uint32_t length) override;

    std::size_t OpenHandles() const { return handles_.size(); }
    // Closes every handle, giving each interface taken from its kernel driver
    // back to it: for every way the program ends. Safe to call again.
    void CloseAll() { handles_.clear(); }

private:
    struct OpenInterface {
        OpenInterface(HidInterface listed) : interface(std::move(listed)) {}
        ~OpenInterface();
        OpenInterface(OpenInterface&& other) noexcept;
        OpenInterface& operator=(OpenInterface&&) = delete;

        HidInterface interface;
        int fd = -1;                        // hidraw route
        std::unique_ptr<UsbHidLink> usb;    // usbfs route
    };

    std::vector<HidInterface> Present();
    std::vector<uint8_t> DescriptorFromDevice(const UsbInterfacePlace& place);
    // Opens the interface's node once; refused: the system refused access.
    bool TryOpen(OpenInterface& open, bool& refused);
    // Opens the interface's node, patient with a refusal of a node that just appeared.
    bool Reach(OpenInterface& open);
    void TellRefusal(const HidInterface& interface);
    bool Fail(uint32_t error);
    OpenInterface* FindOpen(DeviceHandle handle);
    bool Transfer(DeviceHandle handle, bool send, uint8_t* report, uint32_t length);
    bool UsbTransfer(OpenInterface& open, bool send, uint8_t* report, uint32_t length);

    AccessRefusals& refusals_;
    UdevArrivals arrivals_;
    std::map<DeviceInfoSet, std::vector<HidInterface>> sets_;
    std::map<DeviceHandle, OpenInterface> handles_;
    std::map<PreparsedData, HidCaps> preparsed_;
    // Report descriptors read from USB devices (or kept while a link holds
    // the interface and sysfs shows none), by bus, address and interface.
    std::map<uint32_t, std::vector<uint8_t>> deviceDescriptors_;
    uintptr_t nextId_ = 1;
    uint32_t lastError_ = 0;
};

}  // namespace nuv
