// The key tables of a simulated-device description: one row per key of
// [SIMULATION] and of a [DEVICEn] section (which a [DEVICEn.UNITk] section
// shares), in the order they are read. The layout check knows exactly these
// keys and the reading walks exactly these rows, so a key is added by one row.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sim/description_reader.h"
#include "sim/hub_config.h"
#include "sim/hub_description.h"

namespace nuv::sim {

// What [SIMULATION] is read into; the traffic and replay files' names as written.
struct SimulationValues {
    HubDescription& description;
    uint32_t devices = 1;
    std::string traffic;
    std::string replay;
};

// What one device or unit section is read into, besides the config itself:
// values that are checked or converted once later keys are read.
struct DeviceSectionValues {
    bool unit = false;
    int family = 0;
    HubConfig config;
    std::vector<uint32_t> identification;
    uint32_t savedParameterLength = 0x100;   // none
    std::string flashFile;                   // as written in this very section
};

template <typename Values>
struct DescriptionKey {
    const char* key;
    // Reads the key (the row's key) into the values; false with the reader's error set.
    bool (*read)(DescriptionReader& reader, const char* key, Values& values);
    // Then checks or applies what the keys so far gave, or nothing.
    bool (*then)(DescriptionReader& reader, Values& values) = nullptr;
    uint32_t numbered = 0;     // the keys are KEY1 to KEYn instead of KEY
    bool station = false;      // of the device or the dock as a whole: a unit section cannot set it
    bool ownSection = false;   // a unit section's own value, never its device's
};

std::span<const DescriptionKey<SimulationValues>> SimulationKeys();
std::span<const DescriptionKey<DeviceSectionValues>> DeviceKeys();

// Whether the (upper-case) key belongs to the section: SIMULATION, DEVICEn or DEVICEn.UNITk.
bool IsDescriptionKey(const std::string& section, const std::string& key);

// Each walks its table in order and stops at the first refused value.
bool ReadSimulationKeys(DescriptionReader& reader, SimulationValues& values);
bool ReadDeviceKeys(DescriptionReader& reader, DeviceSectionValues& values);

}  // namespace nuv::sim
