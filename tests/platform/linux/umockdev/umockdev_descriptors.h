// The descriptors of the emulated devices: HID report descriptors of the hub
// interfaces and the USB descriptors that sysfs and usbfs show.
#pragma once

#include <cstdint>
#include <vector>

#include "wire/wire_format.h"

namespace nuv::testing {

// One application collection per usage pair, each with a 63-byte feature
// report (several get report IDs 1, 2, ...); with sensors, a sensor
// collection (page 0x20, an accelerometer and a gyrometer as physical
// collections inside) comes first, as a tablet's sensor hub shows it.
std::vector<uint8_t> ReportDescriptor(bool sensors, const std::vector<wire::UsagePair>& collections);

// Device, configuration, interface (HID class), HID and endpoint descriptors,
// as the sysfs file `descriptors` holds them.
std::vector<uint8_t> UsbDescriptors(uint16_t vendorId, uint16_t productId, uint16_t revision,
                                    size_t reportDescriptorLength);

}  // namespace nuv::testing
