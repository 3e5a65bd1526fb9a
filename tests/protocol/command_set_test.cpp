/*
 * Checks the request layer against a simulated hub. Each test builds a ProtocolRig, often through
 * ConnectedRig, and issues requests through its DeviceSession. It then inspects the hub's recorded
 * traffic, the rig clock and the simulated device memory. Byte layouts, report IDs and pauses are
 * compared report by report, and answers are checked against what the device holds. Retry budgets
 * are exercised by spoiling answers, either through the rig's afterGet hook or through the hub's
 * fault settings, and device-slot routing is checked with two hubs and MainIndex.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "protocol/application_requests.h"
#include "protocol/chip_identification.h"
#include "protocol/device_modes.h"
#include "protocol/flash_requests.h"
#include "protocol/memory_reads.h"
#include "protocol/protocol_rig.h"
#include "protocol/request_route.h"
#include "sim/request_rules.h"

namespace nuv {
namespace {

using sim::Direction;
using sim::Family;
using sim::HubMode;
using testing::ProtocolRig;
using Bytes = std::vector<uint8_t>;

// A rig with one device connected in the given mode and a clean traffic record.
struct ConnectedRig : ProtocolRig {
    // Connects before clearing the traffic and taking the start time, so each test sees only its
    // own requests and elapsed() leaves out the connection's own exchanges and pauses. A Flash hub
    // gets a Flash-mode connect; any other hub mode gets an Application one.
    explicit ConnectedRig(HubMode mode, const std::function<void(sim::HubConfig&)>& adjust = {},
                          Family family = Family::Default) {
        AddHub(family, mode, adjust);
        ConnectDevice(session, mode == HubMode::Flash ? DeviceMode::Flash : DeviceMode::Application);
        hub.traffic().Clear();
        start = now();
    }
    // Milliseconds on the rig clock since construction finished, so a request's pauses show up as
    // exact values.
    uint32_t elapsed() { return now() - start; }
    uint32_t start = 0;
};

// Widens a payload to the 63 bytes that follow the report-ID byte in each recorded report, filling
// with zeros; a payload longer than 63 bytes would be cut.
Bytes Padded(Bytes bytes) {
    bytes.resize(63, 0);
    return bytes;
}

// The configured REPORTID is 0x5B here, so the requests that must use the
// fixed 0x5A can be told from those that follow the setting.
TEST(CommandSet, RequestLayoutsReportIdsAndPauses) {
    // Each case gives the hub mode a request needs, its exact body, the report ID that every
    // transfer of it must carry, and the pause it adds. Addresses follow the opcode as three
    // little-endian bytes, so 0x201005 becomes 05 10 20. EraseBlocks' count 0x0102 and
    // ProgramPage's length 1024 follow as two little-endian bytes (02 01 and 00 04).
    // WriteMemoryByte at 0xF01234 shows the opcode following the address range (0x08 instead of
    // 0x06), and flash-mode requests carry report ID 0.
    struct Case {
        const char* name;
        HubMode mode;
        std::function<void(DeviceSession&)> request;
        Bytes payload;        // the whole request; the rest of the report is 0
        uint8_t reportId;
        uint32_t pauseMs;
    } cases[] = {
        {"EnterFlashMode", HubMode::Application, [](DeviceSession& p) { static_cast<void>(EnterFlashMode(p)); }, {0x09, 0x00}, 0x5B, 1000},
        {"ReadMemoryBlock", HubMode::Application,
         [](DeviceSession& p) { uint8_t b[2]; static_cast<void>(ReadMemoryBlock(p, 0x3100, 2, b)); }, {0x05, 0x00, 0x31, 0x00, 0x02}, 0x5B, 0},
        {"ParameterControl", HubMode::Application, [](DeviceSession& p) { static_cast<void>(ParameterControl(p, 1)); }, {0x02, 0x01}, 0x5A, 200},
        {"WriteMemoryByte", HubMode::Application, [](DeviceSession& p) { static_cast<void>(WriteMemoryByte(p, 0x201005, 0xAB)); },
         {0x06, 0x05, 0x10, 0x20, 0x01, 0xAB}, 0x5A, 0},
        {"WriteMemoryByte high range", HubMode::Application, [](DeviceSession& p) { static_cast<void>(WriteMemoryByte(p, 0xF01234, 7)); },
         {0x08, 0x34, 0x12, 0xF0, 0x01, 0x07}, 0x5A, 0},
        {"ReadParameterByte", HubMode::Application,
         [](DeviceSession& p) { uint8_t b; static_cast<void>(ReadParameterByte(p, 0x01FC05, &b)); }, {0x05, 0x05, 0xFC, 0x01, 0x01}, 0x5A, 0},
        {"ClearPageBuffer", HubMode::Flash, [](DeviceSession& p) { static_cast<void>(ClearPageBuffer(p)); }, {0xC0}, 0, 0},
        {"EraseBlocks", HubMode::Flash, [](DeviceSession& p) { static_cast<void>(EraseBlocks(p, 0x012345, 0x0102)); },
         {0xC2, 0x45, 0x23, 0x01, 0x02, 0x01}, 0, 5},
        {"ProgramPage", HubMode::Flash, [](DeviceSession& p) { static_cast<void>(ProgramPage(p, 0x2400, 1024)); },
         {0xC3, 0x00, 0x24, 0x00, 0x00, 0x04}, 0, 5},
        {"FinishFlash", HubMode::Flash, [](DeviceSession& p) { static_cast<void>(FinishFlash(p)); }, {0xC4}, 0, 0},
        {"PageBufferChecksum", HubMode::Flash, [](DeviceSession& p) { PageBufferChecksum(p); }, {0xD0}, 0, 0},
        {"ReadFlash", HubMode::Flash, [](DeviceSession& p) { uint8_t b[3]; static_cast<void>(ReadFlash(p, 0x2000, 3, b)); },
         {0xD1, 0x00, 0x20, 0x00, 0x03, 0x00, 0x00, 0x00}, 0, 0},
        {"ReadIdentification", HubMode::Flash, [](DeviceSession& p) { uint8_t b[3]; static_cast<void>(ReadIdentification(p, 0xF02000, b)); },
         {0x07, 0x00, 0x20, 0xF0, 0x03}, 0, 0},
    };
    // Each case gets a new rig whose hub and session both use report ID 0x5B, so a request that
    // goes out on 0x5A shows it ignores the setting. Only the body of the first successful Set is
    // compared, but every recorded entry, answers included, must carry the case's report ID, and
    // the clock must show exactly the case's pause.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectedRig rig(c.mode, [](sim::HubConfig& h) { h.reportId = 0x5B; });
        rig.session.runtime.ReportId = 0x5B;
        c.request(rig.session);
        const auto sent = rig.hub.traffic().Successful(Direction::Set);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(Bytes(sent[0].report.begin() + 1, sent[0].report.end()), Padded(c.payload));
        for (const auto& e : rig.traffic()) EXPECT_EQ(e.reportId(), c.reportId);
        EXPECT_EQ(rig.elapsed(), c.pauseMs);
    }
}

TEST(CommandSet, AnswersReachTheCaller) {
    ConnectedRig app(HubMode::Application);
    // Asking for the parameter area returns its flash address, buffer address and length in the
    // answer.
    const ParameterArea area = ParameterControl(app.session, wire::kReportParameterArea);
    EXPECT_TRUE(area.answered);
    EXPECT_EQ(area.flashAddress, 0x1FC00u);
    EXPECT_EQ(area.bufferAddress, 0x201000u);
    EXPECT_EQ(area.length, 200);

    // The byte goes into the parameter buffer at offset 0x10 and is read straight back through
    // ReadParameterByte.
    EXPECT_TRUE(WriteMemoryByte(app.session, 0x201010, 0x5C));
    uint8_t byte = 0;
    EXPECT_TRUE(ReadParameterByte(app.session, 0x201010, &byte));
    EXPECT_EQ(byte, 0x5C);
    // Saving copies the parameter buffer into the parameter area in flash.
    EXPECT_EQ(ParameterControl(app.session, wire::kSaveParameterBuffer).flashAddress, 0x1FC00u);
    // After the save, offset 0x10 of the buffer is found at 0x1FC00 + 0x10 = 0x1FC10 in flash.
    EXPECT_TRUE(ReadParameterByte(app.session, 0x1FC10, &byte));
    EXPECT_EQ(byte, 0x5C);
    EXPECT_EQ(app.hub.device(0).flash()[0x1FC00], 0x00);   // the rest of the buffer came along

    ConnectedRig flash(HubMode::Flash, [](sim::HubConfig& h) { h.flash = {0x10, 0x20, 0x30, 0x40}; });
    std::array<uint8_t, 4> read{};
    // Reading three bytes from address 1 of a four-byte flash fills only the first three slots;
    // the fourth stays 0, so nothing is written past the length.
    EXPECT_TRUE(ReadFlash(flash.session, 1, 3, read.data()));
    EXPECT_EQ(read, (std::array<uint8_t, 4>{0x20, 0x30, 0x40, 0}));

    static_cast<void>(ClearPageBuffer(flash.session));
    const uint8_t data[] = {1, 2, 3};
    static_cast<void>(LoadPageBuffer(flash.session, 0, 3, data));
    // A cleared page buffer holds 0xFF in each byte, so after loading 1, 2, 3 at offset 0 there
    // are 1021 bytes of 0xFF left. The sum is 1021 × 255 + 6 = 260361, which is kept to 16 bits as
    // 63753.
    const PageBufferSum sum = PageBufferChecksum(flash.session);
    EXPECT_TRUE(sum.answered);
    EXPECT_EQ(sum.sum, static_cast<uint16_t>(1021 * 0xFF + 6));
}

// Two hubs give two device slots, and MainIndex 1 points the application requests at the second
// one. Each call's result is ignored; only where the reports went, and in what order, is checked.
TEST(CommandSet, ApplicationRequestsUseMainIndexSlotFlashRequestsSlotZero) {
    ProtocolRig rig;
    rig.AddHub(Family::Default, HubMode::Application);
    rig.AddHub(Family::Default, HubMode::Application);
    rig.session.settings.MainIndex = 1;
    ConnectDevice(rig.session, DeviceMode::Application);
    rig.hub.traffic().Clear();

    uint8_t bytes[8];
    static_cast<void>(ParameterControl(rig.session, 0));
    static_cast<void>(WriteMemoryByte(rig.session, 0x201000, 1));
    static_cast<void>(ReadParameterByte(rig.session, 0x201000, bytes));
    static_cast<void>(ReadMemoryBlock(rig.session, 0x3100, 4, bytes));
    static_cast<void>(ClearPageBuffer(rig.session));
    static_cast<void>(LoadPageBuffer(rig.session, 0, 2, bytes));
    static_cast<void>(EraseBlocks(rig.session, 0x2000, 1));
    static_cast<void>(ProgramPage(rig.session, 0x2000, 1024));
    PageBufferChecksum(rig.session);
    static_cast<void>(ReadFlash(rig.session, 0x2000, 4, bytes));
    static_cast<void>(FinishFlash(rig.session));
    static_cast<void>(EnterFlashMode(rig.session));

    std::vector<uint8_t> applicationOps, flashOps;
    for (const auto& e : rig.hub.traffic().Successful(Direction::Set)) {
        // Report ID 0x5A separates the application requests from the flash ones. Every other
        // report must go to slot 0, even though that hub runs in Application mode.
        if (e.reportId() == 0x5A) {
            EXPECT_EQ(e.device, 1);
            applicationOps.push_back(e.payload(0));
        } else {
            EXPECT_EQ(e.device, 0);
            flashOps.push_back(e.payload(0));
        }
    }
    // ReadParameterByte and ReadMemoryBlock share opcode 0x05, so it appears twice, in call order.
    EXPECT_EQ(applicationOps, (Bytes{0x02, 0x06, 0x05, 0x05, 0x09}));
    // This hub answers no flash read as such: the read's exchanges count once.
    flashOps.erase(std::unique(flashOps.begin(), flashOps.end()), flashOps.end());
    EXPECT_EQ(flashOps, (Bytes{0xC0, 0xC1, 0xC2, 0xC3, 0xD0, 0xD1, 0xC4}));
}

TEST(LoadPageBuffer, MirrorsDataAtOffset) {
    ConnectedRig rig(HubMode::Flash);
    rig.session.settings.WriteFlashDataDelay = 7;
    static_cast<void>(ClearPageBuffer(rig.session));
    Bytes data(55);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(0xA0 + i);

    // 969 + 55 = 1024, so this load ends exactly on the page's last byte.
    EXPECT_TRUE(LoadPageBuffer(rig.session, 969, 55, data.data()));

    const PageMirror& mirror = rig.session.pageMirror;
    // The mirror before the offset keeps the 0xFF that the clear left there.
    EXPECT_TRUE(std::all_of(mirror.begin(), mirror.begin() + 969, [](uint8_t b) { return b == 0xFF; }));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), mirror.begin() + 969));
    const auto sent = rig.hub.traffic().Successful(Direction::Set);
    ASSERT_EQ(sent.size(), 2u);
    // LoadPageBuffer's body is the opcode, then the offset as two little-endian bytes (969 =
    // 0x03C9 gives C9 03), then the count, then the data.
    Bytes expected{0xC1, 0xC9, 0x03, 55};
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_EQ(Bytes(sent[1].report.begin() + 1, sent[1].report.end()), Padded(expected));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), rig.hub.device(0).pageBuffer().begin() + 969));
    // Only the load paused, for WriteFlashDataDelay's 7 ms; the clear added nothing.
    EXPECT_EQ(rig.elapsed(), 7u);

    rig.session.settings.WriteFlashDataDelay = -5;   // no pause, and no endless one
    static_cast<void>(LoadPageBuffer(rig.session, 0, 1, data.data()));
    // The negative delay added no time, so the clock still reads 7.
    EXPECT_EQ(rig.elapsed(), 7u);
}

TEST(CommandSet, RequestsThatWouldBreakTheFormatAreRefusedUnsent) {
    ConnectedRig rig(HubMode::Flash);
    static_cast<void>(ClearPageBuffer(rig.session));
    rig.hub.traffic().Clear();
    const PageMirror before = rig.session.pageMirror;
    std::array<uint8_t, 128> data{};
    data.fill(0x42);
    std::array<uint8_t, 128> destination{};
    destination.fill(0x77);

    EXPECT_FALSE(LoadPageBuffer(rig.session, 1000, 25, data.data()));   // past the page
    // 0xFFFF + 1 also lies past the page; the offset is checked even for a single byte.
    EXPECT_FALSE(LoadPageBuffer(rig.session, 0xFFFF, 1, data.data()));
    EXPECT_FALSE(LoadPageBuffer(rig.session, 0, 60, data.data()));      // more than a report holds
    // 59 bytes is one more than a flash read takes; 58, used below, is the limit.
    EXPECT_FALSE(ReadFlash(rig.session, 0, 59, destination.data()));
    EXPECT_FALSE(ReadMemory(rig.session, FlashHandle(rig.session), 0, 0, 59, destination.data()));

    // A refused request sends nothing, leaves the mirror as it was and writes nothing into the
    // destination, which still holds 0x77.
    EXPECT_TRUE(rig.traffic().empty());
    EXPECT_EQ(rig.session.pageMirror, before);
    EXPECT_TRUE(std::all_of(destination.begin(), destination.end(), [](uint8_t b) { return b == 0x77; }));

    // The largest requests that fit still go.
    EXPECT_TRUE(LoadPageBuffer(rig.session, 965, 59, data.data()));
    EXPECT_TRUE(ReadFlash(rig.session, 0, 58, destination.data()));
    EXPECT_TRUE(ReadMemory(rig.session, FlashHandle(rig.session), 0, 0, 58, destination.data()));
}

// Collects byte 4 of each report body, which is the one-byte count after the opcode and the three
// address bytes.
Bytes Counts(const std::vector<sim::TrafficEntry>& sent) {
    Bytes counts;
    for (const auto& e : sent) counts.push_back(e.payload(4));
    return counts;
}

TEST(ReadMemoryBlock, ReadsInTenByteChunksWithOneOpcode) {
    struct Case {
        uint32_t address;
        uint8_t length;
        Bytes counts;
        uint8_t opcode;
    } cases[] = {
        {0x3100, 32, {10, 10, 10, 2}, 0x05},
        {0xF02000, 3, {3}, 0x07},
        {0xEFFFFA, 12, {10, 2}, 0x05},    // crosses into the 0xF0 range: opcode kept
        {0x3100, 255, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
                       10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 5}, 0x05},
    };
    // Each chunk takes at most ten bytes: 32 gives 10, 10, 10, 2, and 255 gives twenty-five tens
    // and a 5. The opcode comes from the block's start address: from 0xEFFFFA the second chunk
    // starts at 0xF00004, yet it keeps 0x05.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Fills 0x3200 bytes of flash with i × 7, wrapping at 256, so each byte read back can be
        // matched to its address.
        ConnectedRig rig(HubMode::Application, [](sim::HubConfig& h) {
            h.flash.resize(0x3200);
            for (size_t i = 0; i < h.flash.size(); ++i) h.flash[i] = static_cast<uint8_t>(i * 7);
        });
        rig.session.runtime.ReportId = 0x5A;
        Bytes destination(c.length, 0);

        EXPECT_TRUE(ReadMemoryBlock(rig.session, c.address, c.length, destination.data()));

        const auto sent = rig.hub.traffic().Successful(Direction::Set);
        EXPECT_EQ(Counts(sent), c.counts);
        uint32_t expectedAddress = c.address;
        for (const auto& e : sent) {
            EXPECT_EQ(e.payload(0), c.opcode);
            // report[0] is the report ID and report[1] the opcode, so the address starts at
            // report[2]. Each chunk must start where the previous chunk's count ended.
            EXPECT_EQ(wire::GetAddress24(&e.report[2]), expectedAddress);
            expectedAddress += e.payload(4);
        }
        for (uint32_t i = 0; i < c.length; ++i)
            EXPECT_EQ(destination[i], rig.hub.device(0).ReadByte(c.address + i)) << i;
    }
}

TEST(ReadMemoryBlock, EmptySlotEndsWithoutTraffic) {
    ProtocolRig rig;
    uint8_t destination[4];
    // With no hub added the session has no device, and the read fails before anything is sent.
    EXPECT_FALSE(ReadMemoryBlock(rig.session, 0x3100, 4, destination));
    EXPECT_TRUE(rig.traffic().empty());
}

// Spoils the address echo of chosen memory-read answers (numbered from 1).
void SpoilEchoes(ProtocolRig& rig, std::function<bool(int)> spoiled) {
    // The counter sits in a shared_ptr so the copied lambda keeps a single count across calls. It
    // advances only for answers whose opcode byte is 0x05 or 0x07, because && skips the increment
    // otherwise. XOR with 0xFF changes the first address byte, so a spoiled answer's echo never
    // matches.
    auto answers = std::make_shared<int>(0);
    rig.hid.afterGet = [answers, spoiled](uint8_t* report) {
        if ((report[1] == 0x05 || report[1] == 0x07) && spoiled(++*answers)) report[2] ^= 0xFF;
    };
}

TEST(ReadMemoryBlock, OneBudgetOf101FailedTriesServesTheWholeBlock) {
    {
        ConnectedRig rig(HubMode::Application);
        // 60 failures in the first chunk, then 41 in the second: the budget is spent.
        SpoilEchoes(rig, [](int n) { return n != 61; });
        uint8_t destination[20];
        EXPECT_FALSE(ReadMemoryBlock(rig.session, 0x3100, 20, destination));
        // The first chunk takes 60 refused tries and then the accepted 61st; the second chunk
        // takes 41 refused tries. That makes 102 requests, and the 101st refusal ends the block.
        EXPECT_EQ(rig.hub.traffic().Successful(Direction::Set).size(), 60u + 1u + 41u);
        EXPECT_EQ(rig.session.report.refusedAnswers, 101u);   // the run report counts each
    }
    {
        ConnectedRig rig(HubMode::Application);
        // 100 failures spread over the chunks stay within it.
        SpoilEchoes(rig, [](int n) { return n <= 50 || (n >= 52 && n <= 101); });
        uint8_t destination[20];
        EXPECT_TRUE(ReadMemoryBlock(rig.session, 0x3100, 20, destination));
        EXPECT_EQ(rig.hub.traffic().Successful(Direction::Set).size(), 102u);
    }
}

// One try per chunk: the first chunk that fails ends the block, and says
// whether a transfer failed (a device going away costs one transfer's
// attempts, about a second) or an answer was refused.
TEST(ReadMemoryBlock, OnceEndsAtTheFirstFailedChunkAndSaysHow) {
    const struct {
        const char* rule;       // on the second chunk; empty: none
        MemoryRead end;
        size_t requests;        // reports the device took
        uint32_t elapsedMs;
        uint64_t refused;
    } cases[] = {
        {"", MemoryRead::Read, 4, 0, 0},
        {"READMEMORY @0x310A WRONG", MemoryRead::AnswerRefused, 2, 0, 1},
        {"READMEMORY @0x310A UNPLUG", MemoryRead::TransferFailed, 1, 10 * 100, 0},   // pulled off during it
    };
    // 32 bytes make four chunks, the second starting at 0x310A, which is where each rule strikes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        ConnectedRig rig(HubMode::Application, [&](sim::HubConfig& h) {
            sim::RequestRule rule;
            std::string why;
            // An empty rule string adds no rule, which gives the clean read of all four chunks.
            if (*c.rule != '\0') {
                ASSERT_TRUE(sim::ParseRequestRule(c.rule, rule, why)) << why;
                h.faults.requestRules.push_back(rule);
            }
        });
        uint8_t destination[32];
        EXPECT_EQ(ReadMemoryBlockOnce(rig.session, 0x3100, 32, destination), c.end);
        EXPECT_EQ(rig.hub.traffic().Successful(Direction::Set).size(), c.requests);
        // With UNPLUG the second request never succeeds, so only the first chunk's Set counts, and
        // the wait is spelled as 10 × 100 ms.
        EXPECT_EQ(rig.elapsed(), c.elapsedMs);
        EXPECT_EQ(rig.session.report.refusedAnswers, c.refused);
    }
    ProtocolRig unconnected;
    uint8_t destination[4];
    // A session with no hub gives TransferFailed rather than AnswerRefused, without touching the
    // hub.
    EXPECT_EQ(ReadMemoryBlockOnce(unconnected.session, 0x3100, 4, destination), MemoryRead::TransferFailed);
    EXPECT_TRUE(unconnected.traffic().empty());
}

TEST(ReadParameterByte, WrongEchoEveryTimeGivesUpAfter101Tries) {
    // wrongEchoEvery 1 spoils every answer, so all 101 tries are spent and the caller's byte keeps
    // its 0x33.
    ConnectedRig rig(HubMode::Application, [](sim::HubConfig& h) { h.faults.wrongEchoEvery = 1; });
    uint8_t byte = 0x33;
    EXPECT_FALSE(ReadParameterByte(rig.session, 0x201000, &byte));
    EXPECT_EQ(rig.hub.traffic().Successful(Direction::Set).size(), 101u);
    EXPECT_EQ(byte, 0x33);
}

TEST(IdentifyChip, ClassesFromIdentificationBytes) {
    struct Case {
        std::array<uint8_t, 3> id;
        ChipClass chipClass;
    } cases[] = {
        {{0x81, 0x75, 0x00}, 2}, {{0x81, 0x85, 0x00}, 0}, {{0x89, 0x12, 0x02}, 0},
        {{0x89, 0x12, 0x03}, 1}, {{0x89, 0x1F, 0xFF}, 1}, {{0x89, 0x22, 0x03}, 0},
        {{0x82, 0x9A, 0x00}, 3}, {{0x82, 0x70, 0x00}, 0}, {{0x00, 0x00, 0x00}, 0},
    };
    // Each byte triple is tried with the hub in both modes under the matching connection state, so
    // the class must come from the bytes alone. {0x89, 0x12, 0x02} and {0x89, 0x12, 0x03} differ
    // only in the third byte, yet give classes 0 and 1.
    for (const Case& c : cases) {
        for (HubMode mode : {HubMode::Application, HubMode::Flash}) {
            ConnectedRig rig(mode, [&](sim::HubConfig& h) { h.identification = c.id; });
            const ConnectionState connection =
                mode == HubMode::Application ? ConnectionState::Application : ConnectionState::Flash;
            EXPECT_EQ(IdentifyChip(rig.session, connection), c.chipClass)
                << "connection " << static_cast<int>(connection) << " bytes " << int{c.id[0]} << "," << int{c.id[1]}
                << "," << int{c.id[2]};
        }
    }
}

TEST(IdentifyChip, NoConnectionOrFailedReadGivesNoClass) {
    ConnectedRig idle(HubMode::Flash);
    // Without a connection state IdentifyChip gives no class and sends nothing, even though a
    // device is connected.
    for (ConnectionState none : {ConnectionState::NeverConnected, ConnectionState::NotConnected})
        EXPECT_EQ(IdentifyChip(idle.session, none), std::nullopt);
    EXPECT_TRUE(idle.traffic().empty());

    // These bytes give class 2 when they are read, but the spoiled echoes make the read fail, and
    // the failure yields no class rather than a default one.
    ConnectedRig failing(HubMode::Flash, [](sim::HubConfig& h) {
        h.identification = {0x81, 0x75, 0x00};
        h.faults.wrongEchoEvery = 1;
    });
    EXPECT_EQ(IdentifyChip(failing.session, ConnectionState::Flash), std::nullopt);
}

}  // namespace
}  // namespace nuv
