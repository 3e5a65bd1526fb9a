// Flash-read answers that belong to another request: a device that repeats
// opcode, address and count in its answers says which request it answers, so
// a stale answer (the one before) is refused and the read tried again; a
// device that does not repeat them is taken at its word once a whole read
// has shown it.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "protocol/device_modes.h"
#include "protocol/flash_requests.h"
#include "protocol/protocol_rig.h"
#include "sim/request_rules.h"

namespace nuv {
namespace {

using sim::Family;
using sim::HubMode;
using Four = std::array<uint8_t, 4>;

constexpr Four kAt2000 = {0xA0, 0xA1, 0xA2, 0xA3};
constexpr Four kAt2400 = {0xB0, 0xB1, 0xB2, 0xB3};
constexpr Four kUntouched = {0xEE, 0xEE, 0xEE, 0xEE};
const std::string kRefused = "ReadFlash 0x002400: the answer is for another request";

// A device in flash mode with four known bytes at 0x2000 and 0x2400, its
// flash reads faulted by the rule, connected.
struct StaleRig : testing::ProtocolRig {
    StaleRig(bool repeatsRequest, const std::string& rule) {
        AddHub(Family::Default, HubMode::Flash, [&](sim::HubConfig& h) {
            h.readFlashEcho = repeatsRequest;
            h.flash.assign(0x2400 + kAt2400.size(), 0xFF);
            std::copy(kAt2000.begin(), kAt2000.end(), h.flash.begin() + 0x2000);
            std::copy(kAt2400.begin(), kAt2400.end(), h.flash.begin() + 0x2400);
            sim::RequestRule parsed;
            std::string why;
            EXPECT_TRUE(sim::ParseRequestRule(rule, parsed, why)) << why;
            h.faults.requestRules.push_back(parsed);
        });
        ConnectDevice(session, DeviceMode::Flash);
    }
    // Reads 0x2000, then 0x2400 into read; the result of the second read.
    bool ReadBoth(Four& read) {
        Four first{};
        EXPECT_TRUE(ReadFlash(session, 0x2000, 4, first.data()));
        hub.traffic().Clear();
        start = now();
        return ReadFlash(session, 0x2400, 4, read.data());
    }
    size_t Exchanges() { return hub.traffic().Successful(sim::Direction::Set).size(); }
    uint32_t start = 0;
};

TEST(StaleFlashReads, RefusedAndRetriedOnlyWhereTheDeviceRepeatsTheRequest) {
    const struct Case {
        const char* name;
        bool repeatsRequest;
        const char* rule;          // on a device that repeats, the first read is #1, the one of 0x2400 #2
        bool read;
        Four bytes;                // what the caller gets
        size_t exchanges;
        uint32_t pausedMs;         // 100 ms before each new try, as after a failed transfer
        size_t refusedLines;
        uint64_t refused;          // the run report's count, the first read's included
    } cases[] = {
        {"repeats, one stale answer", true, "READFLASH #2 STALE", true, kAt2400, 2, 100, 1, 1},
        {"repeats, only stale answers", true, "READFLASH #2- STALE", false, kUntouched, 10, 900, 10, 10},
        {"repeats, wrong address", true, "READFLASH #2 WRONG", true, kAt2400, 2, 100, 1, 1},
        // Its first read refused nine answers before the tenth showed it never repeats.
        {"does not repeat, stale answer", false, "READFLASH @0x2400 STALE", true, kAt2000, 1, 0, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StaleRig rig(c.repeatsRequest, c.rule);
        Four read = kUntouched;
        EXPECT_EQ(rig.ReadBoth(read), c.read);
        EXPECT_EQ(read, c.bytes);
        EXPECT_EQ(rig.Exchanges(), c.exchanges);
        EXPECT_EQ(rig.now() - rig.start, c.pausedMs);
        EXPECT_EQ(rig.CountTrace(kRefused), c.refusedLines);
        EXPECT_EQ(rig.session.report.refusedAnswers, c.refused);
        EXPECT_EQ(rig.CountTrace("ReadFlash answers do not repeat the request"), c.repeatsRequest ? 0u : 1u);
    }
}

// A spoiled first answer of a connection (stale, or its bytes changed) does
// not turn the check off: the read is tried again, the device is seen to
// repeat the request, and stale answers stay refused; so on the next
// connection. A device that never repeats it is learned from a whole read
// of disagreeing exchanges, whose last answer is taken.
TEST(StaleFlashReads, OneSpoiledFirstAnswerDoesNotTurnTheCheckOff) {
    StaleRig rig(true, "READFLASH @0x2400 STALE");
    rig.hid.afterGet = [&](uint8_t* report) {
        report[1] ^= 0xFF;   // the opcode of the connection's first answer
        rig.hid.afterGet = nullptr;
    };
    Four read = kUntouched;
    EXPECT_FALSE(rig.ReadBoth(read));
    EXPECT_EQ(read, kUntouched);

    ConnectDevice(rig.session, DeviceMode::Flash);
    EXPECT_FALSE(rig.ReadBoth(read));
    EXPECT_EQ(read, kUntouched);
    EXPECT_EQ(rig.CountTrace("ReadFlash answers do not repeat the request"), 0u);

    StaleRig silent(false, "READFLASH @0x3000 STALE");
    Four first{};
    silent.hub.traffic().Clear();
    EXPECT_TRUE(ReadFlash(silent.session, 0x2000, 4, first.data()));
    EXPECT_EQ(first, kAt2000);
    EXPECT_EQ(silent.Exchanges(), 10u);
}

}  // namespace
}  // namespace nuv
