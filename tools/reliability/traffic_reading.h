// Reads back the simulated hub's traffic record (docs/simulated-device.md):
// the requests the device's firmware took, in order, each retry of a failed
// transfer folded into its request as the hub's fault rules count them, and
// the mode each device was left in.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace nuv::reliability {

struct TakenRequest {
    std::string kind;       // the fault rules' name: "PROGRAM", "READFLASH", ...
    uint32_t address = 0;   // for the kinds with an address
    bool addressed = false;
    uint32_t occurrence = 0;   // among its unit's requests of its kind, from 1: a rule's #n
    uint32_t unit = 1;         // docking: the unit on the dock, from 1
};

struct TrafficReading {
    std::vector<TakenRequest> requests;    // of the first device, unit after unit
    std::map<int, std::string> leftModes;  // device -> APPLICATION, FLASH or ABSENT
};

TrafficReading ReadTraffic(const std::string& text);

// The requests of one docked unit.
std::vector<TakenRequest> RequestsOfUnit(const std::vector<TakenRequest>& requests, uint32_t unit);

// Only the mode the device was left in (its LEFT line at the record's end); empty when none.
std::string LeftMode(const std::string& text, int device);

}  // namespace nuv::reliability
