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

// A run with a stuck page retried a thousand times, or a dock that updates
// unit after unit, sends millions of reports: the record keeps only the
// newest in memory, and the file (written as they come) has them all.
class TrafficRecord {
public:
    // The newest reports kept in memory by default: several whole updates.
    static constexpr size_t kKeptByDefault = size_t{1} << 17;

    explicit TrafficRecord(size_t kept = kKeptByDefault) : kept_(kept) {}

    void Add(const TrafficEntry& entry);
    // The newest reports, oldest first: at least `kept` of them (all of a
    // shorter run), never twice as many.
    const std::vector<TrafficEntry>& Entries() const { return entries_; }
    // How many older reports were let go.
    size_t Dropped() const { return dropped_; }
    void Clear() {
        entries_.clear();
        dropped_ = 0;
    }
    // Also writes each entry as one text line to the file from now on.
    bool WriteTo(const std::string& path);
    // Ends the file with the mode a device is left in once the run is over.
    void NoteLeft(int device, const std::string& mode);
    // Docking: the unit (from 1) now on the dock; the reports that follow are its.
    void NoteUnit(int device, int unit);

    // The successful entries of one direction, optionally of one handle.
    std::vector<TrafficEntry> Successful(Direction direction, DeviceHandle handle = 0) const;

private:
    size_t kept_;
    size_t dropped_ = 0;
    std::vector<TrafficEntry> entries_;
    std::ofstream file_;
};

std::string FormatTrafficLine(const TrafficEntry& entry);
// " 5A 56 61 ...": each byte as two upper-case hexadecimal digits after a blank.
void AppendReportBytes(std::string& line, const uint8_t* bytes, size_t count);
// "      dev0 LEFT FLASH": how the device was left.
std::string FormatLeftLine(int device, const std::string& mode);
// "      dev0 UNIT 2": the unit now docked.
std::string FormatUnitLine(int device, int unit);

}  // namespace nuv::sim
