/*
 * Reads DRAV.ini, found beside the executable, into frame.settings through the table of SettingKey
 * rows; each row gives a section, a key, a member pointer into Settings and, optionally, a
 * run-time copy in frame.runtime. Every read passes the current value as the default text, so a
 * missing key or file leaves the value as it was. ReadAllSettings checks the file first, then
 * reads the BeforeSwitches rows, applies the switches and reads the AfterSwitches rows.
 * ReadDisplayKeys and ReadOneSetting read subsets of the same rows the same way.
 */
#include "app/config_file.h"

#include <cstdio>
#include <stdexcept>
#include <variant>

#include "app/frame.h"
#include "app/integer_conversion.h"
#include "app/setting_keys.h"
#include "app/switches.h"
#include "platform/ini_profile_reader.h"

namespace nuv {

namespace {

// The value is printed as unsigned, so -1 gives "FFFFFFFF"; nine bytes hold eight digits and the
// terminator.
std::string Hex(int32_t value) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%X", static_cast<uint32_t>(value));
    return digits;
}

// The run-time copy of the row's field, or the field itself when it has none.
template <typename T>
T& CurrentValue(Frame& frame, const SettingKey& row, T& field) {
    // row.runtime is a variant; only when it holds a RuntimeSettings member pointer of type T is
    // the run-time copy used.
    if (const auto* copy = std::get_if<T RuntimeSettings::*>(&row.runtime)) return frame.runtime.**copy;
    return field;
}

template <typename T>
void Store(Frame& frame, const SettingKey& row, T& field, const T& value) {
    // Both copies are written, so the run-time value and the setting agree after a read.
    CurrentValue(frame, row, field) = value;
    field = value;
}

// A missing key passes the current value back as its own default; a value
// above the row's limit leaves the field as it was.
int32_t ReadInteger(Frame& frame, const SettingKey& row, int32_t current) {
    // A hex row reads its digits without the "0x" prefix; with current 255, a missing key gives
    // the default "FF", which becomes "0xFF" and converts back to 255.
    const int32_t value =
        row.hexDigits ? ConvertToInteger("0x" + ReadSetting(frame, row.section, row.key, Hex(current)))
                      : ConvertToInteger(ReadSetting(frame, row.section, row.key, std::to_string(current)));
    // The throw comes before Store, so the field keeps its earlier value.
    if (value > row.limit)
        throw SettingAboveLimit("[" + std::string(row.section) + "] " + row.key + "=" + std::to_string(value) +
                                " is above its limit of " + std::to_string(row.limit));
    return value;
}

void ReadInto(Frame& frame, const SettingKey& row, int32_t& field) {
    Store(frame, row, field, ReadInteger(frame, row, CurrentValue(frame, row, field)));
}

void ReadInto(Frame& frame, const SettingKey& row, uint8_t& field) {
    const int32_t value = ReadInteger(frame, row, CurrentValue(frame, row, field));
    // The limit is checked on the full value before masking; 300, if allowed by the limit, is
    // stored as 44.
    Store(frame, row, field, static_cast<uint8_t>(value & 0xFF));
}

void ReadInto(Frame& frame, const SettingKey& row, std::string& field) {
    Store(frame, row, field, ReadSetting(frame, row.section, row.key, CurrentValue(frame, row, field)));
}

// Table entries default to the empty text, so a removed key empties its entry.
void ReadInto(Frame& frame, const SettingKey& row, HwIdTable& table) {
    // The keys are numbered from 1: a row whose key is "ID" reads "ID1", "ID2", and so on, one for
    // each table slot.
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = ReadSetting(frame, row.section, row.key + std::to_string(i + 1), "");
}

void ReadKey(Frame& frame, const SettingKey& row) {
    // std::visit picks the ReadInto overload that matches the type of the member the row points
    // at.
    std::visit([&](auto member) { ReadInto(frame, row, frame.settings.*member); }, row.field);
}

void ReadKeys(Frame& frame, KeyReading reading) {
    for (const SettingKey& row : SettingKeys())
        if (row.reading == reading) ReadKey(frame, row);
}

[[noreturn]] void RefuseConfigFile(const std::string& path, const std::string& why) {
    throw ConfigFileError("Cannot read the configuration file " + path + " - " + why);
}

}  // namespace

// No separator is inserted, so exeDir has to end with one.
std::string ConfigFilePath(const Frame& frame) { return frame.host.exeDir + "DRAV.ini"; }

void CheckConfigFile(Frame& frame) {
    const std::string path = ConfigFilePath(frame);
    const PathKind kind = frame.host.files.KindOf(path);
    if (kind == PathKind::Missing) return;
    if (kind == PathKind::Folder) RefuseConfigFile(path, "it is a folder");
    if (kind == PathKind::Other) RefuseConfigFile(path, "it is not a regular file");
    std::string content;
    std::string reason;
    if (!frame.host.files.ReadWholeFile(path, content, reason)) RefuseConfigFile(path, reason);
    if (!IsReadableProfile(content)) RefuseConfigFile(path, "no section can be read in it");
}

std::string ReadSetting(Frame& frame, const std::string& section, const std::string& key,
                        const std::string& defaultText) {
    // The path is built again on each read, so a change to exeDir takes effect on the next key.
    return frame.host.profiles.ReadString(ConfigFilePath(frame), section, key, defaultText);
}

void ReadDisplayKeys(Frame& frame) { ReadKeys(frame, KeyReading::Display); }

void ReadOneSetting(Frame& frame, const std::string& section, const std::string& key) {
    for (const SettingKey& row : SettingKeys())
        if (row.section == section && row.key == key) return ReadKey(frame, row);
    throw std::logic_error("[" + section + "] " + key + " is not a key of the configuration file");
}

void ReadAllSettings(Frame& frame) {
    // The file is checked first, so an unusable file throws before any field changes.
    CheckConfigFile(frame);
    ReadKeys(frame, KeyReading::BeforeSwitches);
    ApplySwitches(frame);
    ReadKeys(frame, KeyReading::AfterSwitches);
}

}  // namespace nuv
