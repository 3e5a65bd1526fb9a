#include "platform/linux/umockdev/umockdev_descriptors.h"

namespace nuv::testing {

namespace {

uint8_t Low(unsigned value) { return static_cast<uint8_t>(value & 0xFF); }
uint8_t High(unsigned value) { return static_cast<uint8_t>(value >> 8 & 0xFF); }

const std::vector<uint8_t> kSensors = {
    0x05, 0x20, 0x09, 0x01, 0xA1, 0x01,                     // Sensor page, application collection
    0x09, 0x73, 0xA1, 0x00,                                 //   accelerometer 3D, physical
    0x85, 0x01, 0x0A, 0x09, 0x03, 0x15, 0x00, 0x25, 0x02,   //     report 1, a property,
    0x75, 0x08, 0x95, 0x01, 0xB1, 0x02,                     //     one feature byte
    0xC0,                                                   //   end
    0x09, 0x76, 0xA1, 0x00,                                 //   gyrometer 3D, physical
    0x85, 0x02, 0x0A, 0x09, 0x03, 0x15, 0x00, 0x25, 0x02, 0x75, 0x08, 0x95, 0x01, 0xB1, 0x02,
    0xC0,                                                   //   end
    0xC0,                                                   // end
};

}  // namespace

std::vector<uint8_t> ReportDescriptor(bool sensors, const std::vector<wire::UsagePair>& collections) {
    std::vector<uint8_t> d = sensors ? kSensors : std::vector<uint8_t>{};
    uint8_t reportId = sensors ? 3 : 1;
    for (const wire::UsagePair& pair : collections) {
        d.insert(d.end(), {0x06, Low(pair.usagePage), High(pair.usagePage), 0x0A, Low(pair.usage), High(pair.usage),
                           0xA1, 0x01});
        if (sensors || collections.size() > 1) d.insert(d.end(), {0x85, reportId++});
        d.insert(d.end(), {0x09, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x3F, 0xB1, 0x02, 0xC0});
    }
    return d;
}

std::vector<uint8_t> UsbDescriptors(uint16_t vendorId, uint16_t productId, uint16_t revision,
                                    size_t reportDescriptorLength) {
    const auto report = static_cast<unsigned>(reportDescriptorLength);
    return {
        // device: USB 2.0, class per interface, 64-byte control endpoint, one configuration
        18, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 64, Low(vendorId), High(vendorId), Low(productId), High(productId),
        Low(revision), High(revision), 1, 2, 0, 1,
        // configuration 1: one interface, 9 + 9 + 9 + 7 bytes in all
        9, 0x02, 34, 0, 1, 1, 0, 0x80, 50,
        // interface 0: HID, one endpoint
        9, 0x04, 0, 0, 1, 0x03, 0, 0, 0,
        // HID 1.11: one report descriptor of the given length
        9, 0x21, 0x11, 0x01, 0, 1, 0x22, Low(report), High(report),
        // interrupt IN endpoint 1, 64 bytes, every 10 ms
        7, 0x05, 0x81, 0x03, 64, 0, 10,
    };
}

}  // namespace nuv::testing
