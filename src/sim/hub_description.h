// The simulated machine described by an INI file: the hubs, their docked
// units, flash files and faults, the traffic record file, the link's timing
// and how long a virtual-time run may last.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/call_record.h"
#include "sim/hub_config.h"

namespace nuv::sim {

class SimulatedSensorHub;

// A file the description names, which the run will write.
struct NamedFile {
    std::string section;   // e.g. "DEVICE1.UNIT2"
    std::string key;       // FLASHFILE or TRAFFIC
    std::string value;     // as written
    std::string path;      // resolved against the description's folder

    bool operator==(const NamedFile&) const = default;
};

// The flash file of one docked unit that names its own.
struct UnitFlashFile {
    size_t device = 0;
    int unit = 0;          // counted from 0, as SimDevice counts
    std::string path;

    bool operator==(const UnitFlashFile&) const = default;
};

struct HubDescription {
    std::string file;                      // the description itself
    std::vector<HubConfig> devices;
    std::vector<std::string> flashFiles;   // per device, resolved; empty: none
    std::vector<UnitFlashFile> unitFlashFiles;
    std::vector<NamedFile> namedFiles;     // the traffic file, then every flash file, device by device
    std::string trafficFile;               // resolved; empty: none
    uint32_t latencyMs = 0;
    uint32_t enumerationCostMs = 0;
    uint32_t otherInterfaces = 0;          // plain HID interfaces ahead of the hubs
    uint32_t endAfterMs = 3600000;         // a virtual-time run is ended after this much virtual time
    std::vector<uint32_t> closeAtMs;       // close requests (a signal, the title bar) at these virtual times
    std::string replayFile;                // as written; empty: the hub answers, not a record
    std::string replayPath;                // resolved
    CallRecord replay;                     // the record that answers every call instead of the hub

    bool operator==(const HubDescription&) const = default;
};

// The most memory (flash and RAM of every device and docked unit) a description may ask for.
constexpr uint64_t kDescriptionMemoryCap = 64ull << 20;
// The largest description file read: a description is a page of keys.
constexpr uint64_t kDescriptionFileCap = 4ull << 20;
// The largest record a replay reads, which it holds whole (about twice as
// much again once parsed): some 35 whole updates, at about 1.8 MB each.
constexpr uint64_t kReplayRecordCap = 64ull << 20;

// Reads and checks the whole description, flash files included. On failure
// error holds one line naming the file, the key and the value.
bool LoadHubDescription(const std::string& file, HubDescription& description, std::string& error);
// The same over the description's content already in memory; file names it
// in error lines and is the folder that relative file names start from.
bool ReadHubDescription(const std::string& file, const std::string& content, HubDescription& description,
                        std::string& error);

// Builds the described machine on an empty hub.
bool SetUpHub(const HubDescription& description, SimulatedSensorHub& hub, std::string& error);

// Writes each flash file back, so a later run sees it: a unit's own file
// gets that unit's flash, a device's file the flash of the last unit docked
// that names no file of its own.
bool SaveHubFlash(const HubDescription& description, SimulatedSensorHub& hub, std::string& error);

// Ends the traffic record with the mode each device is left in (APPLICATION,
// FLASH or ABSENT), once what is still pending for it has happened, so that a
// later run can start from the device as this one left it.
void NoteHowDevicesAreLeft(SimulatedSensorHub& hub);

}  // namespace nuv::sim
