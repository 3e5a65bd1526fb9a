/*
 * Builds INI text in memory. Set finds or appends a section through Named, then overwrites the key
 * in place or appends it, so sections and keys keep the order of their first Set. Merge replays
 * another instance's keys through Set. Has searches without adding sections, and Text writes each
 * section as a bracketed header followed by its key=value lines.
 */
#include "reliability/ini_text.h"

#include <cstdio>

namespace nuv::reliability {

IniText::Section& IniText::Named(const std::string& name) {
    for (Section& section : sections_)
        if (section.name == name) return section;
    // An unknown name appends an empty section, so Named always returns a section; the returned
    // reference lasts only until the next append.
    sections_.push_back({name, {}});
    return sections_.back();
}

void IniText::Set(const std::string& section, const std::string& key, const std::string& value) {
    auto& keys = Named(section).keys;
    for (auto& entry : keys) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    keys.emplace_back(key, value);
}

void IniText::Set(const std::string& section, const std::string& key, int64_t value) {
    Set(section, key, std::to_string(value));
}

void IniText::Merge(const IniText& other) {
    for (const Section& section : other.sections_)
        for (const auto& [key, value] : section.keys) Set(section.name, key, value);
}

bool IniText::Has(const std::string& section, const std::string& key) const {
    for (const Section& s : sections_) {
        if (s.name != section) continue;
        for (const auto& entry : s.keys)
            if (entry.first == key) return true;
    }
    return false;
}

std::string IniText::Text() const {
    std::string text;
    for (const Section& section : sections_) {
        text += "[" + section.name + "]\n";
        for (const auto& [key, value] : section.keys) text += key + "=" + value + "\n";
    }
    return text;
}

std::string Hex(uint32_t value) {
    char text[16];
    // Uppercase hex with no padding: 255 gives "0xFF".
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
    return text;
}

}  // namespace nuv::reliability
