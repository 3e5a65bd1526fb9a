// Our own reader of profile (INI) files, following the Windows conventions:
// case-insensitive sections and keys, blanks around names and values dropped,
// enclosing quotes removed, at most 2047 characters of a value returned, lines
// ended by every CR and every LF. UTF-16 files and UTF-8 files with a
// byte-order mark are read too, their text handed out in Windows-1252.
#pragma once

#include "platform/host.h"

namespace nuv {

class IniProfileReader : public ProfileReader {
public:
    explicit IniProfileReader(FileSystem& files) : files_(files) {}
    std::string ReadString(const std::string& filePath, const std::string& section,
                           const std::string& key, const std::string& defaultText) override;

private:
    FileSystem& files_;
};

// Whether a lookup can find anything in the content, read in its encoding
// as a lookup reads it: a section has a name to be found by, or there is
// nothing but blank lines and comments (no settings to lose). Zero and
// control bytes do not matter, as lines are read past them; a binary file,
// a Unicode file without byte-order mark or keys outside any section do.
bool IsReadableProfile(const std::string& content);

// The same lookup over file content already in memory.
std::string LookUpProfileString(const std::string& content, const std::string& section,
                                const std::string& key, const std::string& defaultText);

}  // namespace nuv
