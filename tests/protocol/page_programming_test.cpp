/*
 * Tests ProgramPages, VerifyPageBuffer and ReadFlashRange against one simulated default-family hub
 * in flash mode. FlashRig connects the device and then clears the traffic, so the tests see only
 * the reports of the routine under test. The tests inspect the successful Set reports by their
 * opcode byte, the simulated flash afterwards, the progress value recorded at each event-loop
 * pump, and the text printed on checksum mismatches. For each page that needs writing,
 * ProgramPages is expected to send 0xC0, up to 57-byte 0xC1 loads, 0xD0 and then 0xC3.
 */
#include "protocol/page_programming.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "protocol/device_modes.h"
#include "protocol/protocol_rig.h"

namespace nuv {
namespace {

using sim::Direction;
using sim::Family;
using sim::HubMode;
using Bytes = std::vector<uint8_t>;

struct FlashRig : testing::ProtocolRig {
    explicit FlashRig(const std::function<void(sim::HubConfig&)>& adjust = {}) {
        AddHub(Family::Default, HubMode::Flash, adjust);
        ConnectDevice(session, DeviceMode::Flash);
        // Drops the connection's own reports, so Sent() and traffic() start empty for each test.
        hub.traffic().Clear();
        // The progress callback only stores a percent; this hook snapshots it each time pending
        // events run, which is what a caller would actually see.
        loop.onPump = [this] { progressAtPumps.push_back(progress); };
    }
    // Where the caller's progress bar would stand.
    ProgressReport Progress() {
        return [this](int percent) { progress = percent; };
    }
    // Only Set reports that went through, so failed attempts and Get answers are left out.
    std::vector<sim::TrafficEntry> Sent() { return hub.traffic().Successful(Direction::Set); }
    Bytes Opcodes() {
        Bytes ops;
        for (const auto& e : Sent()) ops.push_back(e.payload(0));
        return ops;
    }
    std::vector<uint32_t> ProgrammedAddresses() {
        std::vector<uint32_t> addresses;
        for (const auto& e : Sent())
            if (e.payload(0) == 0xC3) addresses.push_back(wire::GetAddress24(&e.report[2]));
        return addresses;
    }
    Bytes FlashAt(uint32_t address, size_t length) {
        const auto& flash = hub.device(0).flash();
        // The range must lie inside the simulated flash; there is no bounds check here.
        return Bytes(flash.begin() + address, flash.begin() + address + length);
    }
    int progress = 0;
    std::vector<int> progressAtPumps;
};

// Bytes that are never 0xFF, so every page needs programming.
Bytes Pattern(size_t length, uint8_t seed = 1) {
    Bytes data(length);
    // The value (i * 31 + seed) % 0xFF lies in 0..254, so no byte is ever 0xFF.
    for (size_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>((i * 31 + seed) % 0xFF);
    return data;
}

// 1500 bytes are one full 1024-byte page and a 476-byte tail. Since 1024 = 17 * 57 + 55 and 476 =
// 8 * 57 + 20, the pages take 18 and 9 loads.
TEST(ProgramPages, ProgramsPagesInFiftySevenByteLoads) {
    FlashRig rig;
    const Bytes data = Pattern(1500);
    EXPECT_TRUE(ProgramPages(rig.session, 0x4000, 1500, data.data(), rig.Progress()));

    Bytes expectedOps;
    for (int loads : {18, 9}) {
        expectedOps.push_back(0xC0);
        expectedOps.insert(expectedOps.end(), loads, 0xC1);
        expectedOps.push_back(0xD0);
        expectedOps.push_back(0xC3);
    }
    EXPECT_EQ(rig.Opcodes(), expectedOps);

    // The offset is little-endian in payload bytes 1 and 2 and restarts at 0 on each page; the
    // count is in byte 3.
    std::vector<std::pair<int, int>> loads;   // offset, count
    for (const auto& e : rig.Sent())
        if (e.payload(0) == 0xC1) loads.emplace_back(e.payload(1) | e.payload(2) << 8, e.payload(3));
    ASSERT_EQ(loads.size(), 27u);
    for (int i = 0; i < 17; ++i) EXPECT_EQ(loads[i], std::make_pair(57 * i, 57));
    EXPECT_EQ(loads[17], std::make_pair(969, 55));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(loads[18 + i], std::make_pair(57 * i, 57));
    EXPECT_EQ(loads[26], std::make_pair(456, 20));

    for (const auto& e : rig.Sent()) {
        if (e.payload(0) == 0xC3) {
            // Every 0xC3 carries the full length of 1024, the partial last page included, whose
            // rest is 0xFF padding.
            EXPECT_EQ(e.payload(4) | e.payload(5) << 8, 1024);
        }
    }
    EXPECT_EQ(rig.ProgrammedAddresses(), (std::vector<uint32_t>{0x4000, 0x4400}));
    EXPECT_EQ(rig.FlashAt(0x4000, 1500), data);
    EXPECT_EQ(rig.FlashAt(0x4000 + 1500, 548), Bytes(548, 0xFF));   // padding of the last page
    // One pump per page: after page 1 of 2 the bar shows 50, after page 2 it shows 100.
    EXPECT_EQ(rig.progressAtPumps, (std::vector<int>{50, 100}));
    EXPECT_TRUE(rig.virtualHost.system.stdoutText.empty());
}

// Pages that are all 0xFF are skipped but still advance progress, so the 3072-byte case programs 0
// and 2048 at 33, 66 and 100. Lengths of zero or less send nothing at all.
TEST(ProgramPages, ErasedPagesAndEmptyRangesSendNothing) {
    struct Case {
        const char* name;
        int32_t length;
        std::function<Bytes()> data;
        std::vector<uint32_t> programmed;
        std::vector<int> progress;
    } cases[] = {
        {"zero length", 0, [] { return Bytes(16, 0); }, {}, {}},
        {"negative length", -1024, [] { return Bytes(16, 0); }, {}, {}},
        {"one erased page", 1024, [] { return Bytes(1024, 0xFF); }, {}, {100}},
        {"erased partial last page", 1500,
         [] {
             Bytes d = Pattern(1500);
             std::fill(d.begin() + 1024, d.end(), 0xFF);
             return d;
         },
         {0}, {50, 100}},
        {"erased page in the middle", 3072,
         [] {
             Bytes d = Pattern(3072);
             std::fill(d.begin() + 1024, d.begin() + 2048, 0xFF);
             return d;
         },
         {0, 2048}, {33, 66, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlashRig rig;
        // 17 is a value no call produces, so finding it unchanged proves the callback never ran.
        rig.progress = 17;
        const Bytes data = c.data();
        EXPECT_TRUE(ProgramPages(rig.session, 0, c.length, data.data(), rig.Progress()));
        EXPECT_EQ(rig.ProgrammedAddresses(), c.programmed);
        EXPECT_EQ(rig.progressAtPumps, c.progress);
        if (c.progress.empty()) {
            // traffic() holds every entry, failed and Get ones included, so empty means nothing
            // went out.
            EXPECT_TRUE(rig.traffic().empty());
            EXPECT_EQ(rig.progress, 17);
        }
        if (c.length > 0) {
            // Skipped pages read back equal to the data because the simulated flash starts erased.
            EXPECT_EQ(rig.FlashAt(0, static_cast<size_t>(c.length)), data);
        }
    }
}

TEST(ProgramPages, StopsAtTheFirstPageBufferSumMismatch) {
    // The hub's fourth page-buffer sum is wrong, so pages 0x8000, 0x8400 and 0x8800 are
    // programmed. The fourth page ends at its 0xD0 answer and never gets a 0xC3; progress stands
    // at 40, four of ten pages.
    FlashRig rig([](sim::HubConfig& h) { h.faults.wrongChecksumEvery = 4; });
    const Bytes data = Pattern(10 * 1024, 9);

    EXPECT_FALSE(ProgramPages(rig.session, 0x8000, 10 * 1024, data.data(), rig.Progress()));

    EXPECT_EQ(rig.ProgrammedAddresses(), (std::vector<uint32_t>{0x8000, 0x8400, 0x8800}));
    EXPECT_EQ(rig.progress, 40);
    EXPECT_EQ(rig.traffic().back().direction, Direction::Get);   // the fourth sum ended it
    EXPECT_EQ(rig.traffic().back().payload(0), 0xD0);
    EXPECT_EQ(rig.FlashAt(0x8000, 3072), Bytes(data.begin(), data.begin() + 3072));
    EXPECT_EQ(rig.FlashAt(0x8C00, 7 * 1024), Bytes(7 * 1024, 0xFF));

    // The host's sum is the 16-bit sum of the fourth page (offsets 3072 to 4095); the faulty hub
    // reports one more. Both are printed in decimal and hex.
    unsigned host = 0;
    for (int i = 3072; i < 4096; ++i) host += data[static_cast<size_t>(i)];
    host &= 0xFFFF;
    const unsigned device = (host + 1) & 0xFFFF;
    char expected[96];
    std::snprintf(expected, sizeof expected, "Checksum0: %u(%Xh)\nChecksum1: %u(%Xh)\n", host, host, device,
                  device);
    EXPECT_EQ(rig.virtualHost.system.stdoutText, expected);
}

TEST(VerifyPageBuffer, DifferenceIsHostMinusDeviceSum) {
    FlashRig rig([](sim::HubConfig& h) { h.faults.wrongChecksumEvery = 2; });
    rig.session.pageMirror.fill(0x00);   // host sum 0
    // 1024 * 0xFF = 0x3FC00, which is 0xFC00 in 16 bits; the result is the host's 0 minus that.
    EXPECT_EQ(VerifyPageBuffer(rig.session), 0 - 0xFC00);   // device buffer starts erased: 1024 * 0xFF
    rig.virtualHost.system.stdoutText.clear();
    rig.session.pageMirror.fill(0xFF);
    EXPECT_EQ(VerifyPageBuffer(rig.session), -1);           // the device's second sum is one too many
    EXPECT_EQ(rig.virtualHost.system.stdoutText, "Checksum0: 64512(FC00h)\nChecksum1: 64513(FC01h)\n");
    rig.virtualHost.system.stdoutText.clear();
    // A matching sum gives 0 and prints nothing.
    EXPECT_EQ(VerifyPageBuffer(rig.session), 0);
    EXPECT_TRUE(rig.virtualHost.system.stdoutText.empty());
}

// After request k of n the bar shows k * 100 / n, with no pump after the last. For example, 1024
// bytes take 18 requests of 56 and one of 16, so 18 pumps showing 5 up to 94.
TEST(ReadFlashRange, ReadsIn56ByteRequestsWithProgressForFullOnes) {
    struct Case {
        int32_t length;
        Bytes counts;
        std::vector<int> progress;
    } cases[] = {
        {0, {}, {}},
        {-3, {}, {}},
        {1, {1}, {}},
        {56, {56}, {}},
        {57, {56, 1}, {50}},
        {112, {56, 56}, {50}},
        {1024, {}, {}},   // filled in below
    };
    cases[6].counts.assign(18, 56);
    cases[6].counts.push_back(16);
    for (int i = 1; i <= 18; ++i) cases[6].progress.push_back(i * 100 / 19);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        FlashRig rig([](sim::HubConfig& h) { h.flash = Pattern(0x3000, 5); });
        // 0xEE filler past the range reveals any write beyond the requested length.
        Bytes destination(2048, 0xEE);

        EXPECT_TRUE(ReadFlashRange(rig.session, 0x2000, c.length, destination.data(), rig.Progress()));

        Bytes counts;
        uint32_t address = 0x2000;
        for (const auto& e : rig.Sent()) {
            EXPECT_EQ(e.payload(0), 0xD1);
            EXPECT_EQ(wire::GetAddress24(&e.report[2]), address);
            // Each request's address must follow the previous one by exactly its count.
            address += e.payload(4);
            counts.push_back(e.payload(4));
        }
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(rig.progressAtPumps, c.progress);
        const size_t n = c.length > 0 ? static_cast<size_t>(c.length) : 0;
        EXPECT_EQ(Bytes(destination.begin(), destination.begin() + static_cast<long>(n)), rig.FlashAt(0x2000, n));
        EXPECT_EQ(destination[n], 0xEE);   // nothing written past the range
    }
}

TEST(ReadFlashRange, ReportsReadsThatDidNotGoThrough) {
    // With the device unplugged every transfer fails, and each failed Set and Get leaves one trace
    // line; the counts pin how many attempts the read makes before returning false.
    FlashRig rig;
    rig.hub.device(0).Unplug();
    Bytes destination(100);
    EXPECT_FALSE(ReadFlashRange(rig.session, 0, 100, destination.data()));
    EXPECT_EQ(rig.CountTrace("failed HidD_SetFeature - "), 20u);
    EXPECT_EQ(rig.CountTrace("failed HidD_GetFeature - "), 20u);
}

}  // namespace
}  // namespace nuv
