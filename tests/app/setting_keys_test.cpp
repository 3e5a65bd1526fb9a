#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "app/config_file.h"
#include "app/frame_fixture.h"
#include "app/setting_keys.h"

namespace nuv {
namespace {

using testing::FrameFixture;

// Row i's own value: a number no key has built in and every limit allows,
// a text, or a table of sixteen texts.
int32_t NumberOf(std::size_t row) { return 30 + static_cast<int32_t>(row); }
std::string TextOf(std::size_t row) { return "text" + std::to_string(row); }
std::string EntryOf(std::size_t row, std::size_t entry) { return TextOf(row) + "-" + std::to_string(entry + 1); }

std::string Hex(int32_t value) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%X", static_cast<unsigned>(value));
    return digits;
}

// Each key with its row's value, each section once.
std::string FileWithEveryKey() {
    std::map<std::string, std::string> sections;
    const auto keys = SettingKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const SettingKey& row = keys[i];
        std::string& lines = sections[row.section];
        if (std::holds_alternative<HwIdTable Settings::*>(row.field)) {
            for (std::size_t entry = 0; entry < HwIdTable{}.size(); ++entry)
                lines += row.key + std::to_string(entry + 1) + "=" + EntryOf(i, entry) + "\n";
        } else if (std::holds_alternative<std::string Settings::*>(row.field)) {
            lines += std::string(row.key) + "=" + TextOf(i) + "\n";
        } else {
            const int32_t number = NumberOf(i);
            lines += std::string(row.key) + "=" + (row.hexDigits ? Hex(number) : std::to_string(number)) + "\n";
        }
    }
    std::string file;
    for (const auto& [section, lines] : sections) file += "[" + section + "]\n" + lines;
    return file;
}

// The field, and its run-time copy where it has one, hold row i's value.
void ExpectRowHolds(const Frame& frame, std::size_t i) {
    const SettingKey& row = SettingKeys()[i];
    SCOPED_TRACE(std::string(row.section) + " " + row.key);
    std::visit(
        [&](auto member) {
            using Field = std::remove_cvref_t<decltype(frame.settings.*member)>;
            const Field& field = frame.settings.*member;
            if constexpr (std::is_same_v<Field, HwIdTable>) {
                for (std::size_t entry = 0; entry < field.size(); ++entry) EXPECT_EQ(field[entry], EntryOf(i, entry));
            } else {
                Field expected{};
                if constexpr (std::is_same_v<Field, std::string>) expected = TextOf(i);
                else expected = static_cast<Field>(NumberOf(i));
                EXPECT_EQ(field, expected);
                if (const auto* copy = std::get_if<Field RuntimeSettings::*>(&row.runtime))
                    EXPECT_EQ(frame.runtime.**copy, expected) << "run-time copy";
                else
                    EXPECT_TRUE(std::holds_alternative<std::monostate>(row.runtime)) << "run-time copy of another type";
            }
        },
        row.field);
}

// Every field of Settings in declaration order. A field added to the record
// stops this from compiling until it is listed here; the test below then
// fails until the field has a row that reads it.
auto FieldsOf(const Settings& s) {
    const auto& [f01, f02, f03, f04, f05, f06, f07, f08, f09, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20,
                 f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32] = s;
    return std::tie(f01, f02, f03, f04, f05, f06, f07, f08, f09, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19,
                    f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32);
}

template <typename T>
void ExpectMoved(const T& read, const T& builtIn, std::size_t field) {
    EXPECT_NE(read, builtIn) << "field " << field << " of Settings has no key that sets it";
}

template <typename Fields, std::size_t... I>
void ExpectEveryFieldMoved(const Fields& read, const Fields& builtIn, std::index_sequence<I...>) {
    (ExpectMoved(std::get<I>(read), std::get<I>(builtIn), I + 1), ...);
}

TEST(SettingKeys, EveryKeyMovesItsOwnField) {
    FrameFixture f;
    f.WriteConfig(FileWithEveryKey());
    ReadDisplayKeys(f.frame);
    ReadAllSettings(f.frame);
    for (std::size_t i = 0; i < SettingKeys().size(); ++i) ExpectRowHolds(f.frame, i);
    const Settings builtIn;
    const auto read = FieldsOf(f.frame.settings);
    ExpectEveryFieldMoved(read, FieldsOf(builtIn), std::make_index_sequence<std::tuple_size_v<decltype(read)>>{});
}

// A key the file lacks keeps what the run made of its value (a replaced main
// hardware ID, a report ID switched back, forced close flags).
TEST(SettingKeys, RunTimeCopyIsTheCurrentValueOfItsKey) {
    const auto keys = SettingKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (std::holds_alternative<std::monostate>(keys[i].runtime)) continue;
        FrameFixture f;
        std::visit(
            [&](auto member) {
                if constexpr (std::is_same_v<decltype(member), std::monostate>) return;
                else {
                using Field = std::remove_cvref_t<decltype(f.frame.runtime.*member)>;
                if constexpr (std::is_same_v<Field, std::string>) f.frame.runtime.*member = TextOf(i);
                else f.frame.runtime.*member = static_cast<Field>(NumberOf(i));
                }
            },
            keys[i].runtime);
        f.WriteConfig("[OPTION]\nKILLTASK=0\n");
        ReadAllSettings(f.frame);
        ExpectRowHolds(f.frame, i);
    }
}

}  // namespace
}  // namespace nuv
