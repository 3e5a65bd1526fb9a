// Interruption at every point: the device is unplugged at one chosen moment
// of an update (during the erase, after each page's programming, during the
// read-back, the hand-back or the parameter update); the run must end with
// a documented failure or a verified success, and a second run, which finds
// the device as its boot code starts it, must complete the update.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reliability/program_run.h"
#include "reliability/update_scene.h"

namespace nuv::reliability {

struct InterruptionPoint {
    std::string group;   // "erase", "programming", "read-back", "hand-back", "parameter update"
    std::string name;    // where the plug is pulled, in words
    std::string rule;    // the simulated hub's fault rule that pulls it
    bool parameters = false;   // a parameter update rather than a firmware update
};

// The points of a 126 KB firmware update and of a parameter update: the
// single moments of the erase, the hand-back and the save, and of the
// series (pages programmed, read-back requests, parameter bytes written and
// read back) every sample-th and the last. Read-back requests are many and
// alike: of them every (kReadBackStride * sample)-th and the last.
inline constexpr uint32_t kReadBackStride = 16;
std::vector<InterruptionPoint> InterruptionPoints(uint32_t sample);

struct PointOutcome {
    RunRecord interrupted;
    RunRecord second;
    std::vector<std::string> problems;   // empty: the point recovered
};

// Runs the interrupted update and the second one in the folder.
PointOutcome TryPoint(const InterruptionPoint& point, const std::string& folder);

}  // namespace nuv::reliability
