// The sweep aims its faults at the sites it reads from a traffic record: a
// wrong count there would put a fault on another request than it names.
#include "reliability/request_sites.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reliability/traffic_reading.h"
#include "sim/traffic_record.h"

namespace nuv::reliability {
namespace {

using sim::Direction;
using sim::RequestKind;
using sim::TrafficEntry;

// A small update's record, written as the simulated hub writes it.
class RecordWriter {
public:
    // A Set the device took as the request; tag tells reports of one kind apart.
    void Set(RequestKind kind, uint32_t address = 0, bool ok = true) {
        TrafficEntry entry;
        entry.device = 0;
        entry.direction = Direction::Set;
        entry.ok = ok;
        entry.request = {kind, address, address == 0 ? 0u : 56u};
        entry.report[1] = static_cast<uint8_t>(kind);
        entry.report[2] = static_cast<uint8_t>(address);
        entry.report[3] = static_cast<uint8_t>(address >> 8);
        entry.report[5] = ++tag_;
        if (!ok) --tag_;   // the retry sends the same bytes
        Add(entry);
    }
    // A fetch, and a Set on another interface, which no device takes.
    void Noise() {
        TrafficEntry get;
        get.device = 0;
        get.direction = Direction::Get;
        get.ok = true;
        Add(get);
        TrafficEntry other;
        other.direction = Direction::Set;
        Add(other);
    }
    void Left(const std::string& mode) { text += sim::FormatLeftLine(0, mode) + "\n"; }
    void Unit(int unit) { text += sim::FormatUnitLine(0, unit) + "\n"; }

    std::string text;

private:
    void Add(const TrafficEntry& entry) { text += sim::FormatTrafficLine(entry) + "\n"; }
    uint8_t tag_ = 0;
};

std::string UpdateRecord() {
    RecordWriter r;
    r.Set(RequestKind::Handshake);
    r.Noise();
    r.Set(RequestKind::FlashEntry);
    r.Set(RequestKind::ReadMemory, 0xF02000, false);   // failed, then tried again: one request
    r.Set(RequestKind::ReadMemory, 0xF02000);
    r.Set(RequestKind::EraseBlocks, 0x2000);
    for (uint32_t page = 0; page < 5; ++page) {
        r.Set(RequestKind::ClearPageBuffer);
        for (int load = 0; load < 3; ++load) r.Set(RequestKind::LoadPageBuffer);
        r.Set(RequestKind::PageBufferChecksum);
        r.Set(RequestKind::ProgramPage, 0x2000 + page * 0x400);
        r.Noise();
    }
    for (uint32_t read = 0; read < 10; ++read) r.Set(RequestKind::ReadFlash, 0x2000 + read * 56);
    r.Set(RequestKind::FinishFlash);
    r.Left("FLASH");
    return r.text;
}

std::vector<std::string> Rules(const std::vector<RequestSite>& sites) {
    std::vector<std::string> rules;
    for (const RequestSite& site : sites) rules.push_back(site.Rule());
    return rules;
}

TEST(RequestSites, EachStepAndEachLoopGiveTheirFirstMiddleAndLast) {
    const TrafficReading reading = ReadTraffic(UpdateRecord());
    ASSERT_EQ(reading.requests.size(), 1u + 1 + 1 + 1 + 5 * 6 + 10 + 1);
    EXPECT_EQ(reading.leftModes.at(0), "FLASH");
    EXPECT_EQ(LeftMode(UpdateRecord(), 0), "FLASH");

    const std::vector<RequestSite> sites = RequestSites(reading.requests, UpdateScene{});
    EXPECT_EQ(Rules(sites), (std::vector<std::string>{
                                "HANDSHAKE #1", "FLASHENTRY #1", "READMEMORY #1", "ERASE #1",     //
                                "CLEAR #1", "CLEAR #3", "CLEAR #5", "LOAD #1", "LOAD #8", "LOAD #15",  //
                                "CHECKSUM #1", "CHECKSUM #3", "CHECKSUM #5",                         //
                                "PROGRAM #1", "PROGRAM #3", "PROGRAM #5",                            //
                                "READFLASH #1", "READFLASH #6", "READFLASH #10", "FINISH #1"}));
    EXPECT_EQ(sites[5].where, "middle of 5 in a loop of 5 rounds");
    EXPECT_EQ(sites[17].where, "middle of 10");
}

// Where the image is filled with one value, an answer repeated from the
// read before looks right: the middle read is taken there.
TEST(RequestSites, MiddleReadLiesInsideAFilledArea) {
    UpdateScene scene;
    scene.filledAreas = {{0x2000 + 56, 0x2000 + 4 * 56 + 58}};   // reads 2 to 5, counted from 1
    const std::vector<RequestSite> sites = RequestSites(ReadTraffic(UpdateRecord()).requests, scene);
    EXPECT_EQ(sites[17].Rule(), "READFLASH #4");
    EXPECT_EQ(sites[17].address, 0x2000u + 3 * 56);
}

// The hub counts each docked unit's requests anew: so does the reading.
TEST(RequestSites, DockedUnitsCountTheirRequestsAnew) {
    RecordWriter r;
    r.Set(RequestKind::Handshake);
    r.Set(RequestKind::FlashEntry);
    r.Unit(2);
    r.Set(RequestKind::Handshake);
    r.Set(RequestKind::Handshake);
    const std::vector<TakenRequest> second = RequestsOfUnit(ReadTraffic(r.text).requests, 2);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].occurrence, 1u);
    EXPECT_EQ(second[1].occurrence, 2u);
}

}  // namespace
}  // namespace nuv::reliability
