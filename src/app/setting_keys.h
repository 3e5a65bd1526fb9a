// The key table of DRAV.ini: one row per key (a table's sixteen keys are one
// row), in the order the keys are read. The reading walks these rows and
// nothing else, so a key is added by adding its field and its row.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <variant>

#include "app/runtime_settings.h"
#include "app/settings.h"

namespace nuv {

// When a key is read: when the window is created, or in the start-up run's
// full reading before or after the switches are applied.
enum class KeyReading { Display, BeforeSwitches, AfterSwitches };

// Numbers take the current value in decimal as default and convert strictly;
// a uint8_t field keeps the low 8 bits. Texts take the current text. A table
// reads KEY1 to KEY16, each defaulting to the empty text.
using SettingField = std::variant<int32_t Settings::*, uint8_t Settings::*, std::string Settings::*,
                                  HwIdTable Settings::*>;
// The run-time copy of a field, of the field's type.
using RuntimeField = std::variant<std::monostate, int32_t RuntimeSettings::*, uint8_t RuntimeSettings::*,
                                  std::string RuntimeSettings::*>;

constexpr int32_t kNoLimit = std::numeric_limits<int32_t>::max();

struct SettingKey {
    KeyReading reading;
    const char* section;
    const char* key;               // a table's keys are this name and 1 to 16
    SettingField field;
    int32_t limit = kNoLimit;      // a number above it is refused (SettingAboveLimit)
    bool hexDigits = false;        // plain hexadecimal digits: "0x" is put before the text
    RuntimeField runtime = {};     // the current value, which takes the value read as well
};

std::span<const SettingKey> SettingKeys();

}  // namespace nuv
