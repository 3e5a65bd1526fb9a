/*
 * Checks the key tables that the hub description reader uses. For every row of the simulation and
 * device tables, a file that sets just that key to its sample value must read to a description
 * different from one with no keys, and different from what every earlier key gave. Another test
 * asks IsDescriptionKey which keys each section accepts, covering numbered keys and a unit's
 * subsection. Every read goes through Read, which fails the test when the reader refuses the text.
 */
#include "sim/description_keys.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/temp_folder.h"
#include "sim/hub_description.h"

namespace nuv::sim {
namespace {

// A value of each key that every check accepts and no device has built in.
const std::map<std::string, std::string> kSamples = {
    {"DEVICES", "2"}, {"LATENCY", "5"}, {"ENUMERATIONCOST", "5"}, {"OTHERHID", "1"}, {"ENDAFTER", "5"},
    {"CLOSEAT", "5, 9"}, {"TRAFFIC", "traffic.txt"}, {"REPLAY", "replay.txt"},
    {"FAMILY", "FF89"}, {"MODE", "FLASH"}, {"FLASHUSAGE", "0xD0"}, {"VID", "0x1234"}, {"PID", "0x1234"},
    {"REV", "0x0200"}, {"FLASHPID", "0x1234"}, {"FLASHREV", "0x0200"}, {"REPORTID", "91"}, {"READFLASHECHO", "0"},
    {"FLASHENTRYDELAY", "5"}, {"RETURNDELAY", "5"}, {"RETURNMODE", "IMAGE"}, {"ARRIVEAFTER", "5"},
    {"FLASHSIZE", "0x10000"}, {"IDENTIFICATION", "1, 2, 3"}, {"RAMADDRESS", "0x210000"}, {"RAMSIZE", "0x1000"},
    {"PARAMADDRESS", "0x1F800"}, {"PARAMBUFFER", "0x201100"}, {"PARAMLENGTH", "100"}, {"PARAMSAVEDLENGTH", "50"},
    {"ERASETIME", "5"}, {"PROGRAMTIME", "5"}, {"WHILEBUSY", "IGNORE"}, {"SEED", "7"}, {"FAILEVERY", "5"},
    {"FAILBURSTAT", "5"}, {"FAILBURSTLENGTH", "5"}, {"FAILRATE", "5"}, {"WRONGCHECKSUMEVERY", "5"},
    {"STUCKPAGES", "0x4000"}, {"WRONGECHOEVERY", "5"}, {"NOFLASHENTRY", "1"}, {"NORETURN", "1"},
    {"UNPLUGAFTER", "5"}, {"UNPLUGTIME", "5"}, {"REPLUGAFTER", "5"}, {"DOCKREMOVEAFTER", "5"},
    {"DOCKNEXTAFTER", "5"}, {"DOCKUNITS", "2"}, {"FAULT", "PROGRAM #3 FAIL"}, {"FLASHFILE", "flash.bin"},
};

// The path is fixed and the content is passed directly; a refusal becomes a test failure with the
// reader's error, and the description is still returned.
HubDescription Read(const std::string& content) {
    HubDescription description;
    std::string error;
    EXPECT_TRUE(ReadHubDescription("/nowhere/hub.ini", content, description, error)) << error;
    return description;
}

// Every key of both tables, set alone, changes what the description says,
// and no two keys change it alike: a row whose reader drops its value, or
// reads it into another key's field, fails here, as does a new key without a
// sample.
template <typename Values>
void ExpectEveryKeyIsRead(std::span<const DescriptionKey<Values>> rows, const std::string& section) {
    // Both sections with no keys: the description every single-key read is compared to.
    const std::string empty = "[SIMULATION]\n[DEVICE1]\n";
    const HubDescription plain = Read(empty);
    // A record to replay is read with the description: it must be there.
    testing::TempFolder folder;
    // The record holds only a START line.
    folder.Write("replay.txt", "0 START\n");
    std::vector<std::pair<std::string, HubDescription>> read;
    for (const DescriptionKey<Values>& row : rows) {
        // A row with numbered 3 for FAULT is written as FAULT3; the sample is looked up by the
        // bare key.
        const std::string key = row.numbered == 0 ? row.key : row.key + std::to_string(row.numbered);
        SCOPED_TRACE(key);
        const auto sample = kSamples.find(row.key);
        ASSERT_NE(sample, kSamples.end()) << "no sample value for the key";
        std::string content = empty;
        // The replay record is given as a full path into the temp folder.
        const std::string value = key == "REPLAY" ? folder.Path(sample->second) : sample->second;
        // Goes right after the section's header, e.g. "[SIMULATION]\nLATENCY=5\n[DEVICE1]\n".
        content.insert(content.find(section) + section.size(), key + "=" + value + "\n");
        const HubDescription description = Read(content);
        EXPECT_FALSE(description == plain) << "the key changed nothing";
        // Each key is compared with every key read before it, across one table only.
        for (const auto& [other, otherDescription] : read)
            EXPECT_FALSE(description == otherDescription) << "the key changes what " << other << " changes";
        read.emplace_back(key, description);
    }
}

TEST(DescriptionKeys, EveryKeyHasAReader) {
    // The headers end in a newline so the inserted key lands on its own line.
    ExpectEveryKeyIsRead(SimulationKeys(), "[SIMULATION]\n");
    ExpectEveryKeyIsRead(DeviceKeys(), "[DEVICE1]\n");
}

TEST(DescriptionKeys, WhichSectionKnowsWhichKey) {
    const struct {
        const char* section;
        const char* key;
        bool known;
    } cases[] = {
        {"SIMULATION", "TRAFFIC", true},   {"SIMULATION", "PID", false},     {"DEVICE1", "TRAFFIC", false},
        {"DEVICE1", "DOCKUNITS", true},    {"DEVICE1.UNIT2", "DOCKUNITS", false},
        {"DEVICE1.UNIT2", "ARRIVEAFTER", false}, {"DEVICE1.UNIT2", "MODE", true},
        {"DEVICE1", "FAULT32", true},      {"DEVICE1", "FAULT33", false},    {"DEVICE1", "FAULT", false},
    };
    // A unit subsection such as DEVICE1.UNIT2 knows MODE but neither DOCKUNITS nor ARRIVEAFTER;
    // FAULT32 is known, FAULT33 and a bare FAULT are not.
    for (const auto& c : cases) EXPECT_EQ(IsDescriptionKey(c.section, c.key), c.known) << c.section << " " << c.key;
}

}  // namespace
}  // namespace nuv::sim
