// Generated set-ups of a silent ("/S") run without docking: configuration
// keys at edge values, no image, a bad image, many images, board folders, no
// device, any device family with any of the simulated hub's faults, and the
// other switches. Every such run must end by itself with a documented code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reliability/program_run.h"

namespace nuv::reliability {

struct SilentSetup {
    uint32_t seed = 0;
    RunSetup run;
    std::vector<std::string> traits;   // what the seed drew, a few words each
    bool codesMappedToThree = false;    // RETURNCODETYPE=1: every failure code becomes 3
};

SilentSetup DrawSilentSetup(uint32_t seed);

// The virtual milliseconds the run took, from its last line; 0 when not told.
uint64_t VirtualMsOf(const RunRecord& run);

}  // namespace nuv::reliability
