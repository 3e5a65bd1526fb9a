// A seeded random fault schedule: which device family is attached, which of
// the simulated hub's faults it shows and how the program is configured. The
// same seed always gives the same schedule, so any run can be replayed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reliability/ini_text.h"
#include "reliability/update_scene.h"

namespace nuv::reliability {

struct FaultSchedule {
    uint32_t seed = 0;
    DeviceFamily family = DeviceFamily::Default;
    IniText hub;      // keys of the description beyond the scene's
    IniText config;   // keys of "DRAV.ini" beyond the scene's
    std::vector<std::string> faults;   // the faults drawn, in a few words each
};

FaultSchedule DrawSchedule(uint32_t seed);

// The simulated-device description of the scene's device, its flash kept in
// kFlashFile, with the extra keys (faults) over the scene's own.
std::string HubText(const UpdateScene& scene, const IniText& extra);

// The configuration file: the scene's keys with the extra ones over them.
std::string ConfigText(const UpdateScene& scene, const IniText& extra);

}  // namespace nuv::reliability
