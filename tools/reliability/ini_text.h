// An INI file put together key by key: sections keep the order in which
// they were first named, and a key set twice keeps its last value.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace nuv::reliability {

class IniText {
public:
    void Set(const std::string& section, const std::string& key, const std::string& value);
    void Set(const std::string& section, const std::string& key, int64_t value);
    // Every key of other, over this one's.
    void Merge(const IniText& other);
    bool Has(const std::string& section, const std::string& key) const;
    std::string Text() const;

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> keys;
    };
    Section& Named(const std::string& name);
    std::vector<Section> sections_;
};

std::string Hex(uint32_t value);

}  // namespace nuv::reliability
