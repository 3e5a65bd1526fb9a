/*
 * Tests FeatureTransport, which sends or fetches one 64-byte feature report whose first byte is
 * the report ID and whose rest is the payload. A failed transfer is retried, with a trace line
 * naming the error number. Also tests WaitWithEvents, which dispatches window events while it
 * waits. Times come from the simulated clock, so pauses and retry gaps are checked exactly in
 * milliseconds.
 */
#include "device/feature_transport.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "device/discovery.h"
#include "device/session_fixture.h"
#include "device/wait_helper.h"

namespace nuv {
namespace {

using sim::Direction;
using testing::SimSession;
using Lines = std::vector<std::string>;

// A 15-byte payload, trailing zero included, that is sent and then fetched back in the tests
// below.
const uint8_t kHandshake[15] = {'V', 'a', 'n', 'd', 'r', 'e', 'l', ' ', 'C', 'o', ' ', 'L', 't', 'd', 0};

// A session holding one application-mode hub in slot 0.
struct Connected : SimSession {
    // Discovery's trace lines and traffic are cleared so that each test sees only its own
    // transfers.
    explicit Connected(sim::HubConfig config = {}) {
        hub.AddDevice(config);
        OpenMatchingDevices(session, {0xFF83, 0x80}, ProductIdFilter::Applies);
        handle = session.deviceTable.Handles[0];
        trace().clear();
        hub.traffic().Clear();
    }
    DeviceHandle handle = 0;
};

// Slot 0 holds no handle, so in either direction each of the ten attempts fails with error 6, and
// each failure advances the clock by 100 ms.
TEST(FeatureTransport, EmptySlotFailsTenTimesInAboutOneSecond) {
    for (const bool send : {true, false}) {
        SimSession f;
        uint8_t payload[4] = {1, 2, 3, 4};
        EXPECT_FALSE(FeatureTransport(f.session, 0, send, 0x5A, payload, 4));
        const std::string line = send ? "failed HidD_SetFeature - 6" : "failed HidD_GetFeature - 6";
        EXPECT_EQ(f.trace(), Lines(10, line));
        EXPECT_EQ(f.now(), 1000u);
        if (!send) {
            EXPECT_EQ(payload[0], 0);   // the zero-filled report was copied back
        }
    }
}

// The sent report is the ID, then the payload's first length bytes, then zeros up to 64 bytes, so
// a length of 0 sends the ID alone.
TEST(FeatureTransport, SendsThePayloadAfterTheReportIdAndZerosBeyondIt) {
    Connected f;
    uint8_t payload[8] = {0x41, 0x42, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    ASSERT_TRUE(FeatureTransport(f.session, f.handle, true, 0x5A, payload, 2));
    ASSERT_TRUE(FeatureTransport(f.session, f.handle, true, 0x33, payload, 0));
    const auto sent = f.hub.traffic().Successful(Direction::Set);
    ASSERT_EQ(sent.size(), 2u);
    std::array<uint8_t, 64> first{0x5A, 0x41, 0x42};
    std::array<uint8_t, 64> second{0x33};
    EXPECT_EQ(sent[0].report, first);
    EXPECT_EQ(sent[1].report, second);
    EXPECT_TRUE(f.trace().empty());
}

// A fetch copies exactly length bytes from after the report ID. A length of four leaves the fifth
// byte untouched, and zero copies nothing, though the transfer still happens.
TEST(FeatureTransport, FetchCopiesOnlyThePayloadLength) {
    Connected f;
    uint8_t handshake[15];
    std::copy(std::begin(kHandshake), std::end(kHandshake), handshake);
    ASSERT_TRUE(FeatureTransport(f.session, f.handle, true, 0x5A, handshake, 15));

    uint8_t answer[16];
    std::fill(std::begin(answer), std::end(answer), 0xEE);
    ASSERT_TRUE(FeatureTransport(f.session, f.handle, false, 0x5A, answer, 4));
    EXPECT_EQ(std::vector<uint8_t>(answer, answer + 5), (std::vector<uint8_t>{'V', 'a', 'n', 'd', 0xEE}));

    std::fill(std::begin(answer), std::end(answer), 0xEE);
    ASSERT_TRUE(FeatureTransport(f.session, f.handle, false, 0x5A, answer, 0));
    EXPECT_EQ(answer[0], 0xEE);
    const auto fetched = f.hub.traffic().Successful(Direction::Get);
    ASSERT_EQ(fetched.size(), 2u);
    EXPECT_EQ(fetched[1].reportId(), 0x5A);
}

// A positive AllHidCommandDelay pauses once before the first transfer, which is stamped at start
// plus the delay. Zero or negative delays add no pause.
TEST(FeatureTransport, ConfiguredPauseComesOnceBeforeTheFirstAttempt) {
    struct Case {
        int32_t delay;
        bool send;
        uint32_t pause;
    } cases[] = {{50, true, 50}, {50, false, 50}, {0, true, 0}, {-5, true, 0}, {-5, false, 0}};
    for (const Case& c : cases) {
        Connected f;
        f.session.settings.AllHidCommandDelay = c.delay;
        const uint32_t start = f.now();
        uint8_t payload[2] = {};
        ASSERT_TRUE(FeatureTransport(f.session, f.handle, c.send, 0x5A, payload, 2));
        ASSERT_EQ(f.hub.traffic().Entries().size(), 1u);
        EXPECT_EQ(f.hub.traffic().Entries()[0].tick - start, c.pause);
        EXPECT_EQ(f.now() - start, c.pause);
    }
}

// Three failed attempts at 100 ms each take 300 ms, and the fourth attempt succeeds. After
// unplugging, all ten attempts fail with error 1167.
TEST(FeatureTransport, RetriesFailedTransfersWithTheirErrorNumbers) {
    sim::HubConfig config;
    config.faults.failBurstAt = 1;
    config.faults.failBurstLength = 3;
    Connected f(config);
    // Discovery did not transfer, so the burst hits the first three attempts.
    uint8_t answer[3] = {};
    const uint32_t start = f.now();
    EXPECT_TRUE(FeatureTransport(f.session, f.handle, false, 0x5A, answer, 3));
    EXPECT_EQ(f.trace(), Lines(3, "failed HidD_GetFeature - 31"));
    EXPECT_EQ(f.now() - start, 300u);
    EXPECT_EQ(f.hub.traffic().Entries().size(), 4u);

    f.trace().clear();
    f.hub.device(0).Unplug();
    EXPECT_FALSE(FeatureTransport(f.session, f.handle, true, 0x5A, answer, 3));
    EXPECT_EQ(f.trace(), Lines(10, "failed HidD_SetFeature - 1167"));
}

// Asking for 255 bytes still succeeds; the copy is limited to what the report carries.
TEST(FeatureTransport, OverlongLengthIsCutToTheReport) {
    Connected f;
    std::array<uint8_t, 255> payload;
    payload.fill(0x11);
    ASSERT_TRUE(FeatureTransport(f.session, f.handle, false, 0x5A, payload.data(), 255));
    EXPECT_EQ(payload[63], 0x11);   // nothing beyond the 63 payload bytes of the report
}

// A timer tick that talks to the device runs inside a wait while transfers
// take time on the device link.
TEST(WaitWithEvents, TimerTickWithTransfersInFlightRunsInsideTheWait) {
    Connected f;
    f.hub.SetLatency(15);
    EventLoop& loop = f.rig.virtualHost.loop;
    std::vector<uint32_t> tickTimes;
    loop.SetDispatcher([&](const WindowEvent& event) {
        if (event.kind != EventKind::TimerTick) return;
        tickTimes.push_back(f.now());
        uint8_t handshake[15];
        std::copy(std::begin(kHandshake), std::end(kHandshake), handshake);
        static_cast<void>(FeatureTransport(f.session, f.handle, true, 0x5A, handshake, 15));
        static_cast<void>(FeatureTransport(f.session, f.handle, false, 0x5A, handshake, 15));
    });
    loop.StartTimer(1, 40);
    const uint32_t start = f.now();
    // The timer ticks at 40 and 80 as scheduled. Each tick's two 15 ms transfers run inside the
    // wait, which does not return until the handler finishes, so it can report more time than was
    // asked for.
    const uint32_t passed = WaitWithEvents(f.session, 100);
    loop.StopTimer(1);
    loop.SetDispatcher(nullptr);

    EXPECT_EQ(tickTimes, (std::vector<uint32_t>{start + 40, start + 80}));
    EXPECT_EQ(passed, 110u);   // the second tick's transfers end at 80 + 2 * 15
    EXPECT_EQ(f.hub.traffic().Successful(Direction::Get).size(), 2u);
    EXPECT_TRUE(f.trace().empty());
}

}  // namespace
}  // namespace nuv
