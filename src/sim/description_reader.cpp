/*
 * Reads single values of a description's INI text for a DescriptionReader, plus the shared parsing
 * helpers. Every getter goes through Text, which asks SectionOf for the first of the reader's
 * sections giving the key a non-empty value, so a unit section falls back to its device's section
 * unless OwnSectionOnly is set. A missing or empty value leaves the output as it was. A malformed
 * or out-of-range one goes through Refuse, which stores one error line quoting section, key and
 * value as written and returns false, so callers can return its result directly.
 */
#include "sim/description_reader.h"

#include <cctype>
#include <sstream>

#include "platform/ini_profile_reader.h"

namespace nuv::sim {

std::string UpperCase(std::string text) {
    // toupper is given an unsigned char so bytes above 0x7F stay defined.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string TrimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t\r");
    // Whenever first is found, last is too and not below it, so the result is at least one
    // character.
    return text.substr(first, last - first + 1);
}

namespace {

int DigitValue(char c, int base) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    // Letters a to f yield 10 to 15 in any base; this check turns them into -1 for base 10, so
    // "1a" is not a decimal number.
    return digit < base ? digit : -1;
}

}  // namespace

std::string DescriptionErrorLine(const std::string& file, const std::string& what) {
    return "Simulated device description \"" + file + "\": " + what;
}

bool ParseDescriptionNumber(const std::string& text, uint32_t& value) {
    int base = 10;
    size_t start = 0;
    // "0x" alone fails the length test and is then refused as decimal at the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        start = 2;
    }
    if (start >= text.size()) return false;
    uint64_t result = 0;
    for (size_t i = start; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0) return false;
        result = result * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        // Checked after each digit in 64 bits, so "4294967296" is refused at its last digit
        // instead of wrapping to 0.
        if (result > 0xFFFFFFFFull) return false;
    }
    value = static_cast<uint32_t>(result);
    return true;
}

const std::string& DescriptionReader::SectionOf(const char* key) const {
    for (const std::string& section : sections_) {
        // An empty value counts as not given, so an empty key in a unit section does not hide its
        // device's value.
        if (!LookUpProfileString(content_, section, key, "").empty()) return section;
        if (ownOnly_) break;
    }
    // With no section giving the key, errors and empty Text name the reader's own section.
    return sections_.front();
}

std::string DescriptionReader::Text(const char* key) const {
    return LookUpProfileString(content_, SectionOf(key), key, "");
}

bool DescriptionReader::Refuse(const char* key, const std::string& why) {
    return RefuseWith("[" + SectionOf(key) + "] " + key + "=" + Text(key) + " " + why);
}

bool DescriptionReader::RefuseWith(const std::string& what) {
    error_ = DescriptionErrorLine(file_, what);
    return false;
}

// low and high are inclusive bounds.
bool DescriptionReader::Number(const char* key, uint32_t low, uint32_t high, uint32_t& out) {
    const std::string text = Text(key);
    if (text.empty()) return true;
    uint32_t value = 0;
    if (!ParseDescriptionNumber(text, value)) return Refuse(key, "is not a number");
    if (value < low || value > high) {
        std::ostringstream range;
        range << "is out of range (" << low << " to " << high << ")";
        return Refuse(key, range.str());
    }
    out = value;
    return true;
}

bool DescriptionReader::Flag(const char* key, bool& out) {
    // Seeding with out keeps it when the key is missing; anything but 0 or 1, such as "yes", is
    // refused.
    uint32_t value = out ? 1 : 0;
    if (!Number(key, 0, 1, value)) return false;
    out = value != 0;
    return true;
}

bool DescriptionReader::Choice(const char* key, std::initializer_list<std::pair<const char*, int>> choices,
                               int& out) {
    // The value is upper-cased, so matching ignores case as long as choices are written in upper
    // case; a refusal lists them in the given order.
    const std::string text = UpperCase(Text(key));
    if (text.empty()) return true;
    std::string names;
    for (const auto& [name, value] : choices) {
        if (text == name) {
            out = value;
            return true;
        }
        names += names.empty() ? name : std::string(", ") + name;
    }
    return Refuse(key, "is not one of " + names);
}

bool DescriptionReader::Numbers(const char* key, uint32_t high, std::vector<uint32_t>& out) {
    const std::string text = Text(key);
    if (text.empty()) return true;
    std::vector<uint32_t> values;
    std::istringstream items(text);
    std::string item;
    // Each item is trimmed; an empty item as in "1,,2" is refused as not a number, and there is no
    // lower bound.
    while (std::getline(items, item, ',')) {
        uint32_t value = 0;
        if (!ParseDescriptionNumber(TrimBlanks(item), value)) return Refuse(key, "is not a list of numbers");
        if (value > high) return Refuse(key, "holds a number out of range");
        values.push_back(value);
    }
    // out is replaced only once every item passed, so a refused list leaves it unchanged.
    out = std::move(values);
    return true;
}

}  // namespace nuv::sim
