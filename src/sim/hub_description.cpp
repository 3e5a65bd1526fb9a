/*
 * Turns an INI description into a HubDescription, and after a run writes the flash back and ends
 * the traffic record. Loading goes in a fixed order: the layout check lists the sections, then
 * [SIMULATION] is read with its replay record, then each [DEVICEn] is read followed by its
 * [DEVICEn.UNITk] sections into reads_, then the memory cap is checked, then the flash files are
 * read, and Fill moves it all into the result. The first failure stops the load with one error
 * line. SetUpHub builds a hub from the result, and SaveHubFlash writes to the paths the load
 * resolved.
 */
#include "sim/hub_description.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "sim/description_keys.h"
#include "sim/description_layout.h"
#include "sim/description_reader.h"
#include "sim/simulated_hub.h"
#include "sim/whole_file.h"

namespace nuv::sim {

namespace {

// A leading slash or backslash counts as absolute, and so does a colon in the second place, as in
// a drive letter.
bool IsAbsolute(const std::string& path) {
    return (!path.empty() && (path[0] == '/' || path[0] == '\\')) || (path.size() > 1 && path[1] == ':');
}

// Relative names start from the description's folder: for descriptionFile "cfg/hub.ini" and name
// "a.bin" the result is "cfg/a.bin", while a description named with no folder leaves "a.bin" as it
// is. An empty name stays empty, meaning no file.
std::string Resolve(const std::string& descriptionFile, const std::string& name) {
    if (name.empty() || IsAbsolute(name)) return name;
    const auto slash = descriptionFile.find_last_of("/\\");
    return slash == std::string::npos ? name : descriptionFile.substr(0, slash + 1) + name;
}

// Leaves c.flash empty when no path is given or the file does not exist yet. Otherwise the file is
// read whole with flashSize as the cap, so its content never outgrows the flash. Failures go
// through r.Refuse, whose error the caller picks up.
bool LoadFlash(DescriptionReader& r, const std::string& path, HubConfig& c) {
    if (path.empty()) return true;
    std::error_code error;
    if (std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found) {
        return true;   // no file yet: erased flash
    }
    // Anything else that cannot be read is refused: the run would overwrite it at its end.
    std::string bytes;
    switch (ReadWholeFile(path, c.flashSize, bytes)) {
        case WholeFileRead::CannotBeRead: return r.Refuse("FLASHFILE", "cannot be read");
        case WholeFileRead::TooLarge:
            return r.Refuse("FLASHFILE", "is larger than FLASHSIZE (" + std::to_string(c.flashSize) + " bytes)");
        case WholeFileRead::Read: break;
    }
    c.flash.assign(bytes.begin(), bytes.end());
    return true;
}

// One [DEVICEn] or [DEVICEn.UNITk] section, read but its flash not loaded yet.
struct SectionRead {
    std::string section;
    int unit = 0;             // counted from 0
    HubConfig config;
    std::string flashValue;   // as written in this very section
    std::string flashPath;
};

// Widened to 64 bits before the sum, so two large 32-bit sizes cannot wrap: 0x20000 of flash plus
// 0x2000 of RAM gives 139264 bytes.
uint64_t MemoryOf(const HubConfig& c) { return uint64_t{c.flashSize} + c.ramSize; }

// Holds one load's state. Its steps share reads_ and devices_ and must run in Run's order, since
// each uses what the one before filled in. file_ and content_ are references, so the strings
// passed in must outlive the object.
class DescriptionLoad {
public:
    DescriptionLoad(const std::string& file, const std::string& content, std::vector<std::string> sections)
        : file_(file), content_(content), sections_(std::move(sections)) {}

    bool Run(HubDescription& d) {
        d.file = file_;
        uint32_t devices = 1;
        // The DEVICE sections are checked against the count before any device is read, so a
        // section past the count is refused rather than silently skipped.
        if (!ReadSimulation(d, devices) || !CheckCounted("DEVICE", devices, "[SIMULATION] DEVICES")) return false;
        for (uint32_t n = 1; n <= devices; ++n)
            if (!ReadDevice(n)) return false;
        // The memory cap is checked before any flash file is read, so an oversized description is
        // refused without opening them. Fill runs only when every other step succeeded.
        return CheckMemory() && LoadFlashFiles() && Fill(d);
    }

    std::string error;

private:
    // Keeps the line of the first failure for the caller and returns false, so a step can end with
    // return Fail(...).
    bool Fail(const std::string& line) {
        error = line;
        return false;
    }

    bool ReadSimulation(HubDescription& d, uint32_t& devices) {
        DescriptionReader r(file_, content_, "SIMULATION");
        SimulationValues values{d, 1, "", ""};
        if (!ReadSimulationKeys(r, values)) return Fail(r.error());
        devices = values.devices;
        d.trafficFile = Resolve(file_, values.traffic);
        // The traffic file enters namedFiles first, ahead of every flash file that Fill adds.
        if (!d.trafficFile.empty()) d.namedFiles.push_back({"SIMULATION", "TRAFFIC", values.traffic, d.trafficFile});
        return LoadReplay(d, values.replay);
    }

    // The record is read whole before the run, so a bad one is refused before anything happens.
    bool LoadReplay(HubDescription& d, const std::string& value) {
        if (value.empty()) return true;
        const std::string what = "[SIMULATION] REPLAY=" + value + " ";
        std::string text;
        d.replayPath = Resolve(file_, value);
        switch (ReadWholeFile(d.replayPath, kReplayRecordCap, text)) {
            case WholeFileRead::CannotBeRead: return Fail(DescriptionErrorLine(file_, what + "cannot be read"));
            case WholeFileRead::TooLarge:
                return Fail(DescriptionErrorLine(file_, what + "is larger than " + std::to_string(kReplayRecordCap) +
                                                            " bytes, the most a record to replay may have"));
            case WholeFileRead::Read: break;
        }
        std::string why;
        if (!ParseCallRecord(text, d.replay, why))
            return Fail(DescriptionErrorLine(file_, what + "is no device-services record: " + why));
        // replayFile is set only once the record has been read and parsed.
        d.replayFile = value;
        return true;
    }

    // Sections "<prefix>n" (and "<prefix>n.UNITk") whose n the count does not reach
    // would be dropped without a word.
    bool CheckCounted(const std::string& prefix, uint32_t count, const std::string& counter) {
        for (const std::string& section : sections_) {
            if (section.rfind(prefix, 0) != 0) continue;
            // The number runs from the prefix to the first dot, or to the end when there is none:
            // "DEVICE3.UNIT2" gives "3", which is refused when DEVICES=2.
            const std::string number = section.substr(prefix.size(), section.find('.') - prefix.size());
            if (std::stoul(number) > count) {
                return Fail(DescriptionErrorLine(file_, "[" + section + "] is not counted by " + counter + "=" +
                                                            std::to_string(count)));
            }
        }
        return true;
    }

    bool ReadSection(const std::vector<std::string>& lookup, int unit) {
        DescriptionReader r(file_, content_, lookup);
        DeviceSectionValues values;
        // Marks the section as a unit's for ReadDeviceKeys; a device's own section is read with
        // unit 0.
        values.unit = unit != 0;
        if (!ReadDeviceKeys(r, values)) return Fail(r.error());
        const std::string path = Resolve(file_, values.flashFile);
        // The first lookup name is the section itself. The FLASHFILE value is kept as written,
        // beside its path resolved against the description's folder.
        reads_.push_back({lookup.front(), unit, std::move(values.config), values.flashFile, path});
        return true;
    }

    bool ReadDevice(uint32_t n) {
        const std::string device = "DEVICE" + std::to_string(n);
        // The device section is read first, as unit 0, since its DOCKUNITS bounds which unit
        // sections may follow.
        if (!ReadSection({device}, 0)) return false;
        // The index is taken now, before the unit entries are appended after it.
        const size_t first = reads_.size() - 1;
        const uint32_t units = reads_[first].config.faults.dockUnits;
        // The prefix includes ".UNIT", so the search for DEVICE1 does not pick up DEVICE10.UNIT2.
        const std::string prefix = device + ".UNIT";
        for (const std::string& section : sections_) {
            if (section.rfind(prefix, 0) != 0) continue;
            const uint32_t k = static_cast<uint32_t>(std::stoul(section.substr(prefix.size())));
            // Unit numbers in section names count from 1, and unit 1 is the device section itself,
            // so unit sections run from 2 to DOCKUNITS.
            if (k == 1) return Fail(DescriptionErrorLine(file_, "[" + section + "] is unit 1, which [" + device + "] describes"));
            if (k > units) {
                return Fail(DescriptionErrorLine(file_, "[" + section + "] is not counted by [" + device +
                                                            "] DOCKUNITS=" + std::to_string(units)));
            }
            // A unit's lookup names the device section after its own. The unit is stored counted
            // from 0, so UNIT2 becomes 1.
            if (!ReadSection({section, device}, static_cast<int>(k) - 1)) return false;
        }
        devices_.push_back(first);
        return true;
    }

    // The units of the device whose first section is reads_[first].
    std::vector<const SectionRead*> UnitsOf(size_t first) const {
        std::vector<const SectionRead*> units;
        // Unit entries follow their device's entry directly in reads_. The walk stops at the next
        // entry with unit 0, which is the next device's section.
        for (size_t i = first + 1; i < reads_.size() && reads_[i].unit != 0; ++i) units.push_back(&reads_[i]);
        return units;
    }

    bool CheckMemory() {
        uint64_t total = 0;
        for (size_t first : devices_) {
            const HubConfig& base = reads_[first].config;
            const auto units = UnitsOf(first);
            // Units without a section of their own are copies of the device: with DOCKUNITS=3 and
            // one unit section, the base memory counts twice, plus that unit's own memory.
            uint64_t memory = MemoryOf(base) * (base.faults.dockUnits - units.size());
            for (const SectionRead* unit : units) memory += MemoryOf(unit->config);
            total += memory;
            // The total runs across devices, so the error names the device at which the sum first
            // passes the cap.
            if (total > kDescriptionMemoryCap) {
                return Fail(DescriptionErrorLine(
                    file_, "[" + reads_[first].section + "] FLASHSIZE=" + std::to_string(base.flashSize) +
                               " RAMSIZE=" + std::to_string(base.ramSize) + " DOCKUNITS=" +
                               std::to_string(base.faults.dockUnits) + " brings the memory of all devices to " +
                               std::to_string(total) + " bytes, above the cap of " +
                               std::to_string(kDescriptionMemoryCap)));
            }
        }
        return true;
    }

    bool LoadFlashFiles() {
        for (size_t first : devices_) {
            SectionRead& device = reads_[first];
            // Covers the device's entry first and then its units, so the device's flash is loaded
            // before any unit copies it.
            for (size_t i = first; i < reads_.size() && (i == first || reads_[i].unit != 0); ++i) {
                SectionRead& read = reads_[i];
                // A reader is made for each section, so a refusal names the section whose
                // FLASHFILE failed.
                DescriptionReader r(file_, content_, read.section);
                if (read.unit != 0 && read.flashValue.empty()) {
                    read.config.flash = device.config.flash;   // the device's file, read once
                    continue;
                }
                if (!LoadFlash(r, read.flashPath, read.config)) return Fail(r.error());
            }
        }
        return true;
    }

    bool Fill(HubDescription& d) {
        for (size_t first : devices_) {
            SectionRead& device = reads_[first];
            const size_t index = d.devices.size();
            // Unit configs are copied into otherUnits before the device's config is moved out
            // below. Their numbers are turned back to counting from 2.
            for (const SectionRead* unit : UnitsOf(first)) {
                device.config.otherUnits.push_back(
                    {static_cast<uint32_t>(unit->unit) + 1, std::make_shared<const HubConfig>(unit->config)});
                if (unit->flashValue.empty()) continue;
                // Only units with a FLASHFILE of their own get a unitFlashFiles entry. index is
                // the position the device is about to take in d.devices.
                d.unitFlashFiles.push_back({index, unit->unit, unit->flashPath});
            }
            for (size_t i = first; i < reads_.size() && (i == first || reads_[i].unit != 0); ++i) {
                const SectionRead& read = reads_[i];
                if (!read.flashValue.empty()) d.namedFiles.push_back({read.section, "FLASHFILE", read.flashValue, read.flashPath});
            }
            // flashFiles stays parallel to devices and holds an empty path for a device that has
            // no file.
            d.flashFiles.push_back(device.flashPath);
            d.devices.push_back(std::move(device.config));
        }
        return true;
    }

    const std::string& file_;
    const std::string& content_;
    std::vector<std::string> sections_;
    std::vector<SectionRead> reads_;   // device by device, each followed by its unit sections
    std::vector<size_t> devices_;      // where each device's first section stands in reads_
};

}  // namespace

// The file is read whole, up to kDescriptionFileCap, before any of it is parsed.
bool LoadHubDescription(const std::string& file, HubDescription& description, std::string& error) {
    std::string content;
    const WholeFileRead read = ReadWholeFile(file, kDescriptionFileCap, content);
    if (read == WholeFileRead::Read) return ReadHubDescription(file, content, description, error);
    error = DescriptionErrorLine(file, read == WholeFileRead::TooLarge
                                           ? "is larger than " + std::to_string(kDescriptionFileCap) +
                                                 " bytes, the most a description may have"
                                           : "cannot be read");
    return false;
}

bool ReadHubDescription(const std::string& file, const std::string& content, HubDescription& description,
                        std::string& error) {
    std::vector<std::string> sections;
    // The layout check yields the section names that the counting checks in DescriptionLoad walk
    // through.
    if (!CheckDescriptionLayout(file, content, IsDescriptionKey, sections, error)) return false;
    DescriptionLoad load(file, content, std::move(sections));
    // Loads into a fresh description and moves it out only on success, so on failure the caller's
    // description keeps its old content.
    HubDescription d;
    if (!load.Run(d)) {
        error = load.error;
        return false;
    }
    description = std::move(d);
    return true;
}

bool SetUpHub(const HubDescription& description, SimulatedSensorHub& hub, std::string& error) {
    for (uint32_t i = 0; i < description.otherInterfaces; ++i) hub.AddOtherInterface({});
    for (const HubConfig& config : description.devices) hub.AddDevice(config);
    hub.SetLatency(description.latencyMs);
    hub.SetEnumerationCost(description.enumerationCostMs);
    if (!description.trafficFile.empty() && !hub.traffic().WriteTo(description.trafficFile)) {
        error = DescriptionErrorLine(description.file, "[SIMULATION] TRAFFIC=" + description.trafficFile +
                                                           " cannot be written");
        return false;
    }
    return true;
}

namespace {

bool WriteFlash(const std::string& path, const std::vector<uint8_t>& flash) {
    // Truncates the file, so the written flash replaces it whole. The state of the stream after
    // the write is the result.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(flash.data()), static_cast<std::streamsize>(flash.size()));
    return static_cast<bool>(out);
}

bool HasOwnFile(const HubDescription& d, size_t device, int unit) {
    return std::any_of(d.unitFlashFiles.begin(), d.unitFlashFiles.end(),
                       [&](const UnitFlashFile& f) { return f.device == device && f.unit == unit; });
}

}  // namespace

bool SaveHubFlash(const HubDescription& description, SimulatedSensorHub& hub, std::string& error) {
    auto failed = [&](const std::string& path) {
        error = DescriptionErrorLine(description.file, "flash cannot be written to " + path);
        return false;
    };
    for (size_t i = 0; i < description.flashFiles.size(); ++i) {
        const SimDevice& device = hub.device(static_cast<int>(i));
        const std::string& path = description.flashFiles[i];
        // Starts from the unit docked now and steps down past units that have a file of their own;
        // unit 0, the device itself, always ends the walk. With units 2 and 1 owning files and
        // unit 2 docked, unit 0's flash goes to the device's file.
        int unit = device.unit();
        while (unit > 0 && HasOwnFile(description, i, unit)) --unit;
        // A device whose path is empty writes nothing here. Each unit's own file is written in the
        // loop below.
        if (!path.empty() && !WriteFlash(path, device.FlashOfUnit(unit))) return failed(path);
    }
    for (const UnitFlashFile& file : description.unitFlashFiles) {
        if (!WriteFlash(file.path, hub.device(static_cast<int>(file.device)).FlashOfUnit(file.unit))) {
            return failed(file.path);
        }
    }
    return true;
}

void NoteHowDevicesAreLeft(SimulatedSensorHub& hub) {
    // Every device is asked for its settled mode at the same single tick.
    const uint32_t now = hub.clock().TickCount();
    for (int i = 0; i < hub.DeviceCount(); ++i) {
        const HubMode mode = hub.device(i).SettledMode(now);
        hub.traffic().NoteLeft(i, mode == HubMode::Flash         ? "FLASH"
                                  : mode == HubMode::Application ? "APPLICATION"
                                                                 : "ABSENT");
    }
}

}  // namespace nuv::sim
