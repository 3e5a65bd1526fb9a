// Every feature report that reached a simulated device, in either direction.
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/hid_services.h"
#include "sim/device_request.h"
#include "wire/wire_format.h"

namespace nuv::sim {

enum class Direction { Set, Get };

struct TrafficEntry {
    uint32_t tick = 0;
    DeviceHandle handle = 0;
    int device = -1;                     // index of the simulated device
    Direction direction = Direction::Set;
    bool ok = false;                     // false: the transfer failed
    bool bootRegion = false;             // an erase or program touching the boot region
    DeviceRequest request;               // what the device's firmware took a Set for (None: no request)
    std::array<uint8_t, wire::kFeatureReportSize> report{};   // byte 0 the report ID; a Get holds the answer
    uint8_t reportId() const { return report[0]; }
    uint8_t payload(int n) const { return report[static_cast<size_t>(n) + 1]; }
};

class TrafficRecord {
public:
    void Add(const TrafficEntry& entry);
    const std::vector<TrafficEntry>& Entries() const { return entries_; }
    void Clear() { entries_.clear(); }
    // Also writes each entry as one text line to the file from now on.
    bool WriteTo(const std::string& path);
    // Ends the file with the mode a device is left in once the run is over.
    void NoteLeft(int device, const std::string& mode);
    // Docking: the unit (from 1) now on the dock; the reports that follow are its.
    void NoteUnit(int device, int unit);

    // The successful entries of one direction, optionally of one handle.
    std::vector<TrafficEntry> Successful(Direction direction, DeviceHandle handle = 0) const;

private:
    std::vector<TrafficEntry> entries_;
    std::ofstream file_;
};

std::string FormatTrafficLine(const TrafficEntry& entry);
// "      dev0 LEFT FLASH": how the device was left.
std::string FormatLeftLine(int device, const std::string& mode);
// "      dev0 UNIT 2": the unit now docked.
std::string FormatUnitLine(int device, int unit);

}  // namespace nuv::sim
