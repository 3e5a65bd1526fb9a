// The configuration file "DRAV.ini" beside the executable, read into Settings.
#pragma once

#include <string>

#include "app/input_refused.h"

namespace nuv {

struct Frame;

std::string ConfigFilePath(const Frame& frame);

// A configuration file that is there but cannot be used: a folder, unreadable
// or locked, or one in which no section can be read (zero and control bytes
// that the profile reader reads past are no reason). Raised like a malformed
// number, so the run that reads it ends with a clear line instead of going on
// with other settings.
class ConfigFileError : public InputRefused {
public:
    using InputRefused::InputRefused;
};

// A count or delay above its limit (settings.h): a value that can only make
// a silent run that never ends. Raised like a malformed number, naming the
// key and the value.
class SettingAboveLimit : public InputRefused {
public:
    using InputRefused::InputRefused;
};

// Throws ConfigFileError when the file is there but cannot be used; a missing
// file is fine (the built-in values hold).
void CheckConfigFile(Frame& frame);

// The key's text, or defaultText when the file, the section or the key is missing.
std::string ReadSetting(Frame& frame, const std::string& section, const std::string& key,
                        const std::string& defaultText);

// ENABLE of MESSAGE and TITLENAME of OPTION, read when the window is created.
void ReadDisplayKeys(Frame& frame);

// The key's row alone, read as the full reading reads it; a key without a
// row is a programming error (std::logic_error).
void ReadOneSetting(Frame& frame, const std::string& section, const std::string& key);

// Every other key, in file order, with the switches applied after CLOSEAPP.
// A malformed number throws ConversionError and a bounded count or delay
// above its limit SettingAboveLimit; either leaves that key and the later ones alone;
// a file that cannot be used throws ConfigFileError before any key is read.
void ReadAllSettings(Frame& frame);

}  // namespace nuv
