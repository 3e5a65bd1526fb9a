// Strict reading of the values of one section of a simulated-device
// description; the first bad value leaves one error line.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace nuv::sim {

class DescriptionReader {
public:
    DescriptionReader(const std::string& file, const std::string& content, std::string section)
        : DescriptionReader(file, content, std::vector<std::string>{std::move(section)}) {}
    // Looks each key up in the sections in order; the first that gives it a value wins.
    DescriptionReader(const std::string& file, const std::string& content, std::vector<std::string> sections)
        : file_(file), content_(content), sections_(std::move(sections)) {}

    // Each leaves out untouched when the key is missing or empty, and returns
    // false (with the error set) when the value is malformed or out of range.
    bool Number(const char* key, uint32_t low, uint32_t high, uint32_t& out);
    template <typename T>
    bool Number(const char* key, uint32_t low, uint32_t high, T& out) {
        uint32_t value = out;
        if (!Number(key, low, high, value)) return false;
        out = static_cast<T>(value);
        return true;
    }
    bool Flag(const char* key, bool& out);
    bool Choice(const char* key, std::initializer_list<std::pair<const char*, int>> choices, int& out);
    bool Numbers(const char* key, uint32_t high, std::vector<uint32_t>& out);
    std::string Text(const char* key) const;
    // The section that gives the key its value (the first one when none does).
    const std::string& SectionOf(const char* key) const;
    // While set, keys are looked up in the first section only.
    void OwnSectionOnly(bool only) { ownOnly_ = only; }

    // Sets the error for a value that is well formed but does not fit.
    bool Refuse(const char* key, const std::string& why);
    // Sets an error line of the reader's file.
    bool RefuseWith(const std::string& what);
    const std::string& error() const { return error_; }
    const std::string& section() const { return sections_.front(); }

private:
    const std::string& file_;
    const std::string& content_;
    std::vector<std::string> sections_;
    bool ownOnly_ = false;
    std::string error_;
};

// Decimal or 0x-prefixed hexadecimal, no sign, at most 32 bits.
bool ParseDescriptionNumber(const std::string& text, uint32_t& value);

std::string UpperCase(std::string text);
// Without blanks, tabs and carriage returns at either end.
std::string TrimBlanks(const std::string& text);

std::string DescriptionErrorLine(const std::string& file, const std::string& what);

}  // namespace nuv::sim
