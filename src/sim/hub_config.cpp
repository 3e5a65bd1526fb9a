#include "sim/hub_config.h"

#include <algorithm>
#include <iterator>

namespace nuv::sim {

namespace {

// What a device of each family shows, the simulated counterpart of the
// host's family table: its application interface, its flash-mode interface
// (the usage varies by device where flashUsageVaries), and the
// identification bytes that give the chip class the family usually has.
struct FamilyDevice {
    Family family;
    UsagePair application;
    UsagePair flash;
    bool flashUsageVaries;
    std::array<uint8_t, wire::kIdentificationLength> identification;
};

constexpr FamilyDevice kFamilyDevices[] = {
    {Family::Default, {0xFF83, 0x80}, {0xFF83, 0xDB}, true, {0x81, 0x75, 0x00}},
    // Its flash mode is the default family's.
    {Family::FF85, {0xFF85, 0x95}, {0xFF83, 0xDB}, true, {0x82, 0x95, 0x00}},
    {Family::FF89, {0xFF89, 0x10}, {0xFF89, 0xDB}, false, {0x89, 0x12, 0x03}},
    {Family::FF52, {0xFF52, 0x12}, {0xFF52, 0xDB}, false, {0x52, 0x01, 0x00}},
};

// The usages the shared flash mode shows, the DD variant's last.
constexpr uint16_t kSharedFlashUsages[] = {0xDB, 0xD0, 0xDD};

const FamilyDevice& DeviceOf(Family family) {
    for (const FamilyDevice& device : kFamilyDevices)
        if (device.family == family) return device;
    return kFamilyDevices[0];
}

}  // namespace

HubConfig DefaultHubConfig(Family family, HubMode mode) {
    HubConfig config;
    config.family = family;
    config.mode = mode;
    config.identification = DeviceOf(family).identification;
    return config;
}

UsagePair ApplicationUsage(const HubConfig& config) { return DeviceOf(config.family).application; }

UsagePair FlashUsage(const HubConfig& config) {
    const FamilyDevice& device = DeviceOf(config.family);
    if (!device.flashUsageVaries) return device.flash;
    return {device.flash.usagePage, config.flashUsage};
}

bool IsDefaultFlashUsage(uint16_t usage) {
    return std::find(std::begin(kSharedFlashUsages), std::end(kSharedFlashUsages), usage) !=
           std::end(kSharedFlashUsages);
}

}  // namespace nuv::sim
