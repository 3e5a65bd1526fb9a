// The sample DRAV.ini that the release archive ships, against the key table:
// it lists every key once, each under its comment, and reading it gives the
// built-in values, so an operator who edits one line changes only that.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/config_file.h"
#include "app/frame_fixture.h"
#include "app/setting_keys.h"

namespace nuv {
namespace {

using testing::FrameFixture;

std::string SampleText() {
    const std::string path = std::string(NUV_RELEASE_FOLDER) + "/DRAV.ini";
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path << " not found";
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct SampleKey {
    std::string section, key;
    bool commented;   // the line above it is a comment
};

std::vector<SampleKey> KeysOf(const std::string& text) {
    std::vector<SampleKey> keys;
    std::string section;
    bool aboveIsComment = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const bool comment = !line.empty() && line.front() == ';';
        const size_t equals = line.find('=');
        if (!line.empty() && line.front() == '[') section = line.substr(1, line.find(']') - 1);
        else if (!comment && equals != std::string::npos) keys.push_back({section, line.substr(0, equals), aboveIsComment});
        aboveIsComment = comment;
    }
    return keys;
}

bool IsTable(const SettingKey& row) { return std::holds_alternative<HwIdTable Settings::*>(row.field); }

// The row that reads a key of the file: its own name, or a table's name and 1 to 16.
const SettingKey* RowOf(const SampleKey& key) {
    for (const SettingKey& row : SettingKeys()) {
        const std::string name(row.key);
        if (key.section != row.section) continue;
        if (!IsTable(row) && key.key == name) return &row;
        if (!IsTable(row) || key.key.rfind(name, 0) != 0) continue;
        for (size_t entry = 1; entry <= HwIdTable{}.size(); ++entry)
            if (key.key == name + std::to_string(entry)) return &row;
    }
    return nullptr;
}

TEST(SampleConfig, ListsEveryKeyOnceUnderItsComment) {
    const std::vector<SampleKey> keys = KeysOf(SampleText());
    std::map<const SettingKey*, int> listed;
    for (const SampleKey& key : keys) {
        SCOPED_TRACE("[" + key.section + "] " + key.key);
        const SettingKey* row = RowOf(key);
        EXPECT_NE(row, nullptr) << "a key the program does not read";
        EXPECT_TRUE(key.commented) << "no comment line above the key";
        if (row != nullptr) ++listed[row];
    }
    for (const SettingKey& row : SettingKeys())
        EXPECT_EQ(listed[&row], 1) << "[" << row.section << "] " << row.key << (IsTable(row) ? "1 to 16" : "");
}

TEST(SampleConfig, ReadsAsTheBuiltInValues) {
    FrameFixture f;
    f.WriteConfig(SampleText());
    EXPECT_NO_THROW(ReadDisplayKeys(f.frame));
    EXPECT_NO_THROW(ReadAllSettings(f.frame));
    const Settings builtIn;
    for (const SettingKey& row : SettingKeys()) {
        SCOPED_TRACE(std::string("[") + row.section + "] " + row.key);
        std::visit([&](auto member) { EXPECT_EQ(f.frame.settings.*member, builtIn.*member); }, row.field);
    }
}

}  // namespace
}  // namespace nuv
