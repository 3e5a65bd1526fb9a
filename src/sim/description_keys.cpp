/*
 * Describes every key of a simulated-device description as a table row and reads the keys in table
 * order. SimulationKeys covers the SIMULATION section and DeviceKeys the device sections. Each row
 * pairs a key with a reader that checks its range and stores it into the values, and optionally
 * with a check that runs right after it. ReadKeys walks the rows in order and stops at the first
 * failure, so a row's check sees every key above it. IsDescriptionKey uses the same rows to tell
 * whether a key name belongs in a section.
 */
#include "sim/description_keys.h"

#include <algorithm>

#include "wire/wire_format.h"

namespace nuv::sim {

namespace {

// Largest 24-bit value, the bound for addresses and stuck page numbers.
constexpr uint32_t kMax24 = 0xFFFFFF;
// In milliseconds: 3600000 is one hour, the bound for every delay key.
constexpr uint32_t kMaxDelay = 3600000;
// In milliseconds: one minute, the bound for erase and program times.
constexpr uint32_t kMaxBusy = 60000;
// In milliseconds: one day, the bound for ENDAFTER and each CLOSEAT time.
constexpr uint32_t kMaxRunTime = 86400000;
// Largest signed 32-bit value, the bound for fault counts.
constexpr uint32_t kMaxCount = 0x7FFFFFFF;
constexpr uint32_t kMaxFaultRules = 32;

using Sim = SimulationValues;
using Dev = DeviceSectionValues;

// Field is a member pointer, so one template binds a key to a field and its range and a table row
// needs no function of its own.
template <auto Field, uint32_t Low, uint32_t High>
bool SimNumber(DescriptionReader& r, const char* key, Sim& v) {
    return r.Number(key, Low, High, v.description.*Field);
}

template <auto Field, uint32_t Low, uint32_t High>
bool Number(DescriptionReader& r, const char* key, Dev& v) {
    return r.Number(key, Low, High, v.config.*Field);
}

template <auto Field, uint32_t Low, uint32_t High>
bool FaultNumber(DescriptionReader& r, const char* key, Dev& v) {
    return r.Number(key, Low, High, v.config.faults.*Field);
}

template <auto Field>
bool FaultFlag(DescriptionReader& r, const char* key, Dev& v) {
    return r.Flag(key, v.config.faults.*Field);
}

template <typename Enum>
bool ChoiceOf(DescriptionReader& r, const char* key, std::initializer_list<std::pair<const char*, int>> choices,
              Enum& out) {
    // Choice works on int; the current value goes in, and the number chosen is cast straight back
    // to the enum, so each list's numbers follow the enum's values.
    int value = static_cast<int>(out);
    if (!r.Choice(key, choices, value)) return false;
    out = static_cast<Enum>(value);
    return true;
}

bool ReadFamily(DescriptionReader& r, const char* key, Dev& v) {
    // The number chosen is cast to Family in StartFromFamily.
    return r.Choice(key, {{"DEFAULT", 0}, {"FF85", 1}, {"FF89", 2}, {"FF52", 3}}, v.family);
}

bool ReadMode(DescriptionReader& r, const char* key, Dev& v) {
    // Set before reading, so APPLICATION is the value ChoiceOf starts from.
    v.config.mode = HubMode::Application;
    return ChoiceOf(r, key, {{"APPLICATION", 0}, {"FLASH", 1}, {"ABSENT", 2}}, v.config.mode);
}

// Family and mode decide the identity the later keys start from.
bool StartFromFamily(DescriptionReader&, Dev& v) {
    // Replaces the whole config with the family's defaults. It runs as MODE's check, so FAMILY and
    // MODE must stay first in kDeviceKeys: every key read after them overrides these defaults.
    v.config = DefaultHubConfig(static_cast<Family>(v.family), v.config.mode);
    return true;
}

bool CheckFlashUsage(DescriptionReader& r, Dev& v) {
    if (IsDefaultFlashUsage(v.config.flashUsage)) return true;
    return r.Refuse("FLASHUSAGE", "is not one of 0xDB, 0xD0, 0xDD");
}

bool ReadFlashEcho(DescriptionReader& r, const char* key, Dev& v) { return r.Flag(key, v.config.readFlashEcho); }

bool ReadReturnMode(DescriptionReader& r, const char* key, Dev& v) {
    return ChoiceOf(r, key, {{"APPLICATION", 0}, {"FLASH", 1}, {"IMAGE", 2}}, v.config.returnMode);
}

bool CheckArrival(DescriptionReader& r, Dev& v) {
    // A delayed arrival is refused only for MODE=ABSENT, which has no mode to arrive in;
    // ARRIVEAFTER=0 always passes.
    if (v.config.arriveAfterMs == 0 || v.config.mode != HubMode::Absent) return true;
    return r.Refuse("ARRIVEAFTER", "needs MODE=APPLICATION or MODE=FLASH to arrive in");
}

bool ReadIdentification(DescriptionReader& r, const char* key, Dev& v) {
    return r.Numbers(key, 0xFF, v.identification);
}

bool ReadSavedLength(DescriptionReader& r, const char* key, Dev& v) {
    return r.Number(key, 0, 0xFF, v.savedParameterLength);
}

// Once the whole memory map is read: the saved length, the identification
// bytes and where the RAM lies.
bool CheckMemoryMap(DescriptionReader& r, Dev& v) {
    HubConfig& c = v.config;
    // Only a value within a byte is copied into the config; anything else leaves the config's own
    // length.
    if (v.savedParameterLength <= 0xFF) c.savedParameterLength = static_cast<uint8_t>(v.savedParameterLength);
    if (!r.Text("IDENTIFICATION").empty()) {
        if (v.identification.size() != 3) return r.Refuse("IDENTIFICATION", "does not hold three bytes");
        for (size_t i = 0; i < 3; ++i) c.identification[i] = static_cast<uint8_t>(v.identification[i]);
    }
    // Added in 64 bits so the end cannot wrap: ramAddress 0xFFFFFF with ramSize 0x100000 gives
    // 0x10FFFFF, not a small number.
    const uint64_t ramEnd = uint64_t{c.ramAddress} + c.ramSize;
    // RAM of size 0 is not checked; otherwise it must start at or after the end of the flash and
    // end at or before the identification bytes.
    if (c.ramSize != 0 && (c.ramAddress < c.flashSize || ramEnd > wire::kIdentificationAddress)) {
        return r.Refuse("RAMADDRESS", "puts the RAM over the flash or the identification bytes");
    }
    return true;
}

bool ReadWhileBusy(DescriptionReader& r, const char* key, Dev& v) {
    return ChoiceOf(r, key, {{"FAIL", 0}, {"IGNORE", 1}}, v.config.whileBusy);
}

bool ReadStuckPages(DescriptionReader& r, const char* key, Dev& v) {
    return r.Numbers(key, kMax24, v.config.faults.stuckPages);
}

bool ReadRules(DescriptionReader& r, const char* stem, Dev& v) {
    // FAULT1 to FAULT32 are read in number order and gaps are skipped, so only FAULT1 and FAULT5
    // give two rules.
    for (uint32_t n = 1; n <= kMaxFaultRules; ++n) {
        const std::string key = stem + std::to_string(n);
        const std::string text = r.Text(key.c_str());
        if (text.empty()) continue;
        RequestRule rule;
        std::string why;
        // The rule text is uppercased first, so a rule may be written in any case.
        if (!ParseRequestRule(UpperCase(text), rule, why)) return r.Refuse(key.c_str(), why);
        v.config.faults.requestRules.push_back(rule);
    }
    return true;
}

bool ReadFlashFile(DescriptionReader& r, const char* key, Dev& v) {
    v.flashFile = r.Text(key);
    return true;
}

bool ReadCloseAt(DescriptionReader& r, const char* key, Sim& v) {
    return r.Numbers(key, kMaxRunTime, v.description.closeAtMs);
}

bool ReadDevices(DescriptionReader& r, const char* key, Sim& v) { return r.Number(key, 0, 64, v.devices); }

bool ReadTraffic(DescriptionReader& r, const char* key, Sim& v) {
    v.traffic = r.Text(key);
    return true;
}

bool ReadReplay(DescriptionReader& r, const char* key, Sim& v) {
    v.replay = r.Text(key);
    return true;
}

using H = HubConfig;
using F = FaultPlan;
using D = HubDescription;

const DescriptionKey<Sim> kSimulationKeys[] = {
    {"DEVICES", ReadDevices},
    {"LATENCY", SimNumber<&D::latencyMs, 0, 60000>},
    {"ENUMERATIONCOST", SimNumber<&D::enumerationCostMs, 0, 60000>},
    {"OTHERHID", SimNumber<&D::otherInterfaces, 0, 64>},
    {"ENDAFTER", SimNumber<&D::endAfterMs, 1, kMaxRunTime>},
    {"CLOSEAT", ReadCloseAt},
    {"TRAFFIC", ReadTraffic},
    {"REPLAY", ReadReplay},
};

// Order matters: FAMILY and MODE come first because MODE's check resets the config, and the checks
// on FLASHUSAGE, ARRIVEAFTER and PARAMSAVEDLENGTH use keys read above them, such as MODE,
// FLASHSIZE, RAMADDRESS and RAMSIZE.
const DescriptionKey<Dev> kDeviceKeys[] = {
    {"FAMILY", ReadFamily},
    {"MODE", ReadMode, StartFromFamily, 0, false, true},
    {"FLASHUSAGE", Number<&H::flashUsage, 0, 0xFFFF>, CheckFlashUsage},
    {"VID", Number<&H::vendorId, 0, 0xFFFF>},
    {"PID", Number<&H::productId, 0, 0xFFFF>},
    {"REV", Number<&H::revision, 0, 0xFFFF>},
    {"FLASHPID", Number<&H::flashProductId, 0, 0xFFFF>},
    {"FLASHREV", Number<&H::flashRevision, 0, 0xFFFF>},
    {"REPORTID", Number<&H::reportId, 0, 0xFF>},
    {"READFLASHECHO", ReadFlashEcho},
    {"FLASHENTRYDELAY", Number<&H::flashEntryDelayMs, 0, kMaxDelay>},
    {"RETURNDELAY", Number<&H::returnDelayMs, 0, kMaxDelay>},
    {"RETURNMODE", ReadReturnMode},
    {"ARRIVEAFTER", Number<&H::arriveAfterMs, 0, kMaxDelay>, CheckArrival, 0, true},
    {"FLASHSIZE", Number<&H::flashSize, 1, 0xF00000>},
    {"IDENTIFICATION", ReadIdentification},
    {"RAMADDRESS", Number<&H::ramAddress, 0, kMax24>},
    {"RAMSIZE", Number<&H::ramSize, 0, 0x100000>},
    {"PARAMADDRESS", Number<&H::parameterFlashAddress, 0, kMax24>},
    {"PARAMBUFFER", Number<&H::parameterBufferAddress, 0, kMax24>},
    {"PARAMLENGTH", Number<&H::parameterLength, 0, 0xFF>},
    {"PARAMSAVEDLENGTH", ReadSavedLength, CheckMemoryMap},
    {"ERASETIME", Number<&H::eraseTimeMs, 0, kMaxBusy>},
    {"PROGRAMTIME", Number<&H::programTimeMs, 0, kMaxBusy>},
    {"WHILEBUSY", ReadWhileBusy},
    {"SEED", FaultNumber<&F::seed, 0, 0xFFFFFFFF>},
    {"FAILEVERY", FaultNumber<&F::failEvery, 0, kMaxCount>},
    {"FAILBURSTAT", FaultNumber<&F::failBurstAt, 0, kMaxCount>},
    {"FAILBURSTLENGTH", FaultNumber<&F::failBurstLength, 0, kMaxCount>},
    {"FAILRATE", FaultNumber<&F::failRatePercent, 0, 100>},
    {"WRONGCHECKSUMEVERY", FaultNumber<&F::wrongChecksumEvery, 0, kMaxCount>},
    {"STUCKPAGES", ReadStuckPages},
    {"WRONGECHOEVERY", FaultNumber<&F::wrongEchoEvery, 0, kMaxCount>},
    {"NOFLASHENTRY", FaultFlag<&F::noFlashEntry>},
    {"NORETURN", FaultFlag<&F::noReturn>},
    {"UNPLUGAFTER", FaultNumber<&F::unplugAfter, 0, kMaxCount>},
    {"UNPLUGTIME", FaultNumber<&F::unplugAfterMs, 0, kMaxDelay>},
    {"REPLUGAFTER", FaultNumber<&F::replugAfterMs, 0, kMaxDelay>},
    {"DOCKREMOVEAFTER", FaultNumber<&F::dockRemoveAfterMs, 0, kMaxDelay>},
    {"DOCKNEXTAFTER", FaultNumber<&F::dockNextAfterMs, 0, kMaxDelay>},
    {"DOCKUNITS", FaultNumber<&F::dockUnits, 1, 1000>, nullptr, 0, true},
    {"FAULT", ReadRules, nullptr, kMaxFaultRules},
    {"FLASHFILE", ReadFlashFile, nullptr, 0, false, true},
};

template <typename Values>
bool Names(const DescriptionKey<Values>& row, const std::string& key) {
    // A plain row names exactly its key; a numbered row names KEY1 to KEYn, but not KEY itself or
    // KEY0: FAULT7 is a key, FAULT is not.
    if (row.numbered == 0) return key == row.key;
    for (uint32_t n = 1; n <= row.numbered; ++n)
        if (key == row.key + std::to_string(n)) return true;
    return false;
}

template <typename Values>
const DescriptionKey<Values>* RowOf(std::span<const DescriptionKey<Values>> rows, const std::string& key) {
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return Names(r, key); });
    return row == rows.end() ? nullptr : &*row;
}

template <typename Values>
bool ReadKeys(std::span<const DescriptionKey<Values>> rows, DescriptionReader& r, Values& values, bool unit) {
    for (const DescriptionKey<Values>& row : rows) {
        // The limit is set per row and lifted again before the result is checked, so a failing row
        // leaves the reader unrestricted.
        r.OwnSectionOnly(unit && row.ownSection);
        // A row's check runs only when its read succeeded.
        const bool read = row.read(r, row.key, values) && (!row.then || row.then(r, values));
        r.OwnSectionOnly(false);
        if (!read) return false;
    }
    return true;
}

}  // namespace

std::span<const DescriptionKey<SimulationValues>> SimulationKeys() { return kSimulationKeys; }
std::span<const DescriptionKey<DeviceSectionValues>> DeviceKeys() { return kDeviceKeys; }

bool IsDescriptionKey(const std::string& section, const std::string& key) {
    if (section == "SIMULATION") return RowOf(SimulationKeys(), key) != nullptr;
    const auto* row = RowOf(DeviceKeys(), key);
    // A section whose name holds a dot is a unit section; rows marked station are not keys there.
    const bool unit = section.find('.') != std::string::npos;
    return row && !(unit && row->station);
}

bool ReadSimulationKeys(DescriptionReader& reader, SimulationValues& values) {
    return ReadKeys(SimulationKeys(), reader, values, false);
}

bool ReadDeviceKeys(DescriptionReader& reader, DeviceSectionValues& values) {
    return ReadKeys(DeviceKeys(), reader, values, values.unit);
}

}  // namespace nuv::sim
