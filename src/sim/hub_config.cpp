#include "sim/hub_config.h"

#include <algorithm>

namespace nuv::sim {

HubConfig DefaultHubConfig(Family family, HubMode mode) {
    HubConfig config;
    config.family = family;
    config.mode = mode;
    switch (family) {
        case Family::Default: config.identification = {0x81, 0x75, 0x00}; break;
        case Family::FF85: config.identification = {0x82, 0x95, 0x00}; break;
        case Family::FF89: config.identification = {0x89, 0x12, 0x03}; break;
        case Family::FF52: config.identification = {0x52, 0x01, 0x00}; break;
    }
    return config;
}

UsagePair ApplicationUsage(const HubConfig& config) { return wire::ApplicationUsage(config.family); }

// The default and FF85 families share a flash mode whose usage varies by device.
UsagePair FlashUsage(const HubConfig& config) {
    const UsagePair first = wire::FlashUsages(config.family)[0];
    if (config.family == Family::FF89 || config.family == Family::FF52) return first;
    return {first.usagePage, config.flashUsage};
}

bool IsDefaultFlashUsage(uint16_t usage) {
    const auto usages = wire::FlashUsages(Family::Default);
    return std::any_of(usages.begin(), usages.end(), [usage](UsagePair pair) { return pair.usage == usage; });
}

}  // namespace nuv::sim
