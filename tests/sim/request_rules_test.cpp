// Faults addressed by request: how a rule is written, and what each effect
// does to the request it picks, shown on the worked examples.
#include "sim/request_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/hub_bench.h"
#include "sim/service_errors.h"

namespace nuv::sim {
namespace {

using namespace wire;

TEST(RequestRules, ReadsWhatItPicksAndWhatItDoes) {
    constexpr uint32_t kAll = RequestRule::kAll;
    struct Case {
        const char* text;
        RequestKind kind;
        std::optional<uint32_t> address;
        uint32_t first, last;
        RuleEffect effect;
        uint32_t attempts;
    } cases[] = {
        {"PROGRAM #3 FAIL", RequestKind::ProgramPage, {}, 3, 3, RuleEffect::Fail, kAll},
        {"READFLASH @0x2400 #1 STALE", RequestKind::ReadFlash, 0x2400, 1, 1, RuleEffect::Stale, kAll},
        {"PROGRAM  @16384  #1-2  IGNORE", RequestKind::ProgramPage, 0x4000, 1, 2, RuleEffect::Ignore, kAll},
        {"LOAD #4- CORRUPT", RequestKind::LoadPageBuffer, {}, 4, kAll, RuleEffect::Corrupt, kAll},
        {"FINISH FAIL 1", RequestKind::FinishFlash, {}, 1, kAll, RuleEffect::Fail, 1},
        {"ERASE IGNORE", RequestKind::EraseBlocks, {}, 1, kAll, RuleEffect::Ignore, kAll},
        {"PROGRAM #5 THENUNPLUG", RequestKind::ProgramPage, {}, 5, 5, RuleEffect::ThenUnplug, kAll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RequestRule rule;
        std::string why;
        ASSERT_TRUE(ParseRequestRule(c.text, rule, why)) << why;
        EXPECT_EQ(rule.kind, c.kind);
        EXPECT_EQ(rule.address, c.address);
        EXPECT_EQ(rule.first, c.first);
        EXPECT_EQ(rule.last, c.last);
        EXPECT_EQ(rule.effect, c.effect);
        EXPECT_EQ(rule.failingAttempts, c.attempts);
    }
}

TEST(RequestRules, RefusesWhatCannotBeMeant) {
    struct Case {
        const char* text;
        const char* why;
    } cases[] = {
        {"", "does not start with a request name"},
        {"PROGRAMS #3 FAIL", "does not start with a request name"},
        {"FINISH @0x10 FAIL", "gives an address to a request without one"},
        {"PROGRAM @xyz IGNORE", "has a bad address @xyz"},
        {"PROGRAM #0 FAIL", "has a bad occurrence #0 (#n, #n-m or #n-, counted from 1)"},
        {"PROGRAM #3-2 FAIL", "has a bad occurrence #3-2 (#n, #n-m or #n-, counted from 1)"},
        {"PROGRAM", "names no effect (FAIL, TOOK, IGNORE, UNPLUG, THENUNPLUG, STALE, CORRUPT, WRONG)"},
        {"CLEAR STALE", "gives STALE to a request it cannot act on"},
        {"ERASE CORRUPT", "gives CORRUPT to a request it cannot act on"},
        {"CHECKSUM CORRUPT", "gives CORRUPT to a request it cannot act on"},
        {"PROGRAM FAIL 0", "has a bad number of failing attempts"},
        {"PROGRAM #3 FAIL 2 3", "has more words than a rule takes"},
        {"PROGRAM IGNORE 2", "has more words than a rule takes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RequestRule rule;
        std::string why;
        EXPECT_FALSE(ParseRequestRule(c.text, rule, why));
        EXPECT_EQ(why, c.why);
    }
}

std::vector<uint8_t> ProgramRequest(uint32_t address) {
    return {kProgramPage, uint8_t(address), uint8_t(address >> 8), uint8_t(address >> 16), 0x00, 0x04};
}

// A retried request is the same request: the third fails all its ten
// attempts, and the one after it is the fourth, which goes through at once.
TEST(RequestRules, ThirdProgramRequestFailsAllItsAttempts) {
    DescribedBench bench("third-program-fails");
    const DeviceHandle flash = bench.OpenFirst();
    bench.Send(flash, 0, {kClearPageBuffer});
    bench.Send(flash, 0, {kLoadPageBuffer, 0, 0, 1, 0x00});
    std::vector<int> attempts;
    for (uint32_t page = 0x4000; page < 0x5000; page += 0x400)
        attempts.push_back(bench.SendTrying(flash, 0, ProgramRequest(page)));
    EXPECT_EQ(attempts, (std::vector<int>{1, 1, 0, 1}));
    EXPECT_EQ(bench.hub.hid().GetLastError(), kErrorGenFailure);
    const auto& flashBytes = bench.device().flash();
    EXPECT_EQ(flashBytes[0x4400], 0x00);
    EXPECT_EQ(flashBytes[0x4800], 0xFF);
    EXPECT_EQ(flashBytes[0x4C00], 0x00);
}

// Requests that go through but do not take: a page's first two program
// requests, the first erase.
TEST(RequestRules, ProgramAndEraseThatDoNotTake) {
    {
        DescribedBench bench("page-fails-first-attempts");
        const DeviceHandle flash = bench.OpenFirst();
        std::vector<uint8_t> seen;
        for (int i = 0; i < 3; ++i) {
            bench.ProgramByte(flash, 0x4000, 0x00);
            bench.ProgramByte(flash, 0x4400, static_cast<uint8_t>(0x0F >> i));
            seen.push_back(bench.device().flash()[0x4000]);
            seen.push_back(bench.device().flash()[0x4400]);
        }
        EXPECT_EQ(seen, (std::vector<uint8_t>{0xFF, 0x0F, 0xFF, 0x07, 0x00, 0x03}));
    }
    {
        DescribedBench bench("erase-does-not-take");
        const DeviceHandle flash = bench.OpenFirst();
        bench.ProgramByte(flash, 0x3000, 0x00);
        const std::vector<uint8_t> erase = {kEraseBlocks, 0x00, 0x30, 0x00, 0x01, 0x00};
        EXPECT_TRUE(bench.Send(flash, 0, erase));
        EXPECT_EQ(bench.device().flash()[0x3000], 0x00);
        EXPECT_TRUE(bench.Send(flash, 0, erase));
        EXPECT_EQ(bench.device().flash()[0x3000], 0xFF);
    }
}

// The first read of 0x2400 goes wrong on a transfer that reports success;
// the flash stays right and the next read of it is right.
TEST(RequestRules, ReadsThatAnswerWrongData) {
    struct Case {
        const char* example;
        std::vector<uint8_t> firstRead;
    } cases[] = {
        {"first-read-stale", {0xA0, 0xA1, 0xA2, 0xA3}},   // what the read of 0x2000 before it answered
        {"read-corrupted", {0x4B, 0xB1, 0xB2, 0xB3}},     // 0xB4 went wrong
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.example);
        DescribedBench bench(c.example);
        const std::vector<uint8_t> atA = {0xA0, 0xA1, 0xA2, 0xA3}, atB = {0xB4, 0xB1, 0xB2, 0xB3};
        std::vector<uint8_t>& flashBytes = bench.device().flash();
        std::copy(atA.begin(), atA.end(), flashBytes.begin() + 0x2000);
        std::copy(atB.begin(), atB.end(), flashBytes.begin() + 0x2400);
        const DeviceHandle flash = bench.OpenFirst();
        bench.ReadFlash(flash, 0x2000, 4);
        EXPECT_EQ(bench.ReadFlash(flash, 0x2400, 4), c.firstRead);
        EXPECT_EQ(bench.ReadFlash(flash, 0x2400, 4), atB);
    }
}

// Answers of the application firmware that go wrong once: the handshake's
// echo in its first byte, the parameter area's reported length.
TEST(RequestRules, ApplicationAnswersThatGoWrong) {
    constexpr uint8_t kAppId = kFixedReportId;
    {
        DescribedBench bench("handshake-corrupted");
        const DeviceHandle app = bench.OpenFirst();
        const std::vector<uint8_t> handshake(kHandshakeString.begin(), kHandshakeString.end());
        std::vector<uint8_t> firsts;
        for (int i = 0; i < 3; ++i) {
            bench.Send(app, kAppId, handshake);
            firsts.push_back(bench.Fetch(app, kAppId)[1]);
        }
        EXPECT_EQ(firsts, (std::vector<uint8_t>{'V', static_cast<uint8_t>(~'V'), 'V'}));
    }
    {
        DescribedBench bench("parameter-length-corrupted");
        const DeviceHandle app = bench.OpenFirst();
        std::vector<uint8_t> lengths;
        for (int i = 0; i < 2; ++i) {
            bench.Send(app, kAppId, {kParameterControl, kReportParameterArea});
            const Report answer = bench.Fetch(app, kAppId);
            lengths.push_back(answer[1 + kParameterLengthAt]);
            EXPECT_EQ(answer[1 + kParameterFlashAddressAt + 1], 0xFC) << "the rest of the answer stays right";
        }
        EXPECT_EQ(lengths, (std::vector<uint8_t>{static_cast<uint8_t>(~200), 200}));
    }
}

uint16_t SumOf(const std::array<uint8_t, kPageSize>& buffer) {
    uint16_t sum = 0;
    for (uint8_t b : buffer) sum = static_cast<uint16_t>(sum + b);
    return sum;
}

uint16_t AnsweredSum(HubBench& bench, DeviceHandle flash) {
    bench.Send(flash, 0, {kPageBufferChecksum});
    const Report answer = bench.Fetch(flash, 0);
    return static_cast<uint16_t>(answer[2] | answer[3] << 8);
}

// A corrupted load makes the buffer really wrong: the sum says so, and the
// page takes the wrong byte. A wrong sum, by contrast, lies about a right buffer.
TEST(RequestRules, PageBufferSumsAndLoadsThatGoWrong) {
    {
        DescribedBench bench("load-corrupted");
        const DeviceHandle flash = bench.OpenFirst();
        bench.Send(flash, 0, {kClearPageBuffer});
        bench.Send(flash, 0, {kLoadPageBuffer, 0, 0, 2, 0x10, 0x11});
        EXPECT_TRUE(bench.Send(flash, 0, {kLoadPageBuffer, 2, 0, 2, 0x12, 0x13}));
        const auto& buffer = bench.device().pageBuffer();
        EXPECT_EQ(buffer[2], 0xED);
        EXPECT_EQ(buffer[3], 0x13);
        const uint16_t meant = static_cast<uint16_t>(1020 * 0xFF + 0x10 + 0x11 + 0x12 + 0x13);
        EXPECT_EQ(AnsweredSum(bench, flash), SumOf(buffer));
        EXPECT_NE(SumOf(buffer), meant);
        bench.Send(flash, 0, ProgramRequest(0x3000));
        EXPECT_EQ(bench.device().flash()[0x3002], 0xED);
    }
    {
        DescribedBench bench("second-sum-wrong");
        const DeviceHandle flash = bench.OpenFirst();
        bench.Send(flash, 0, {kClearPageBuffer});
        const uint16_t right = SumOf(bench.device().pageBuffer());
        std::vector<uint16_t> sums;
        for (int i = 0; i < 3; ++i) sums.push_back(AnsweredSum(bench, flash));
        EXPECT_EQ(sums, (std::vector<uint16_t>{right, static_cast<uint16_t>(right + 1), right}));
    }
}

// Pulled out during the 10th program request, plugged in a second later:
// the programmed application area lets it boot its application firmware.
TEST(RequestRules, DeviceUnpluggedDuringARequest) {
    DescribedBench bench("unplugged-mid-update");
    const DeviceHandle flash = bench.OpenFirst();
    bench.Send(flash, 0, {kClearPageBuffer});
    bench.Send(flash, 0, {kLoadPageBuffer, 0, 0, 1, 0x00});
    for (uint32_t page = 0; page < 9; ++page) ASSERT_TRUE(bench.Send(flash, 0, ProgramRequest(0x2000 + page * 0x400)));
    EXPECT_FALSE(bench.Send(flash, 0, ProgramRequest(0x2000 + 9 * 0x400)));
    EXPECT_EQ(bench.hub.hid().GetLastError(), kErrorDeviceNotConnected);
    EXPECT_EQ(bench.hub.ModeOf(0), HubMode::Absent);
    EXPECT_EQ(bench.device().flash()[0x4400], 0xFF);
    bench.clock.Advance(1000);
    EXPECT_EQ(bench.hub.ModeOf(0), HubMode::Application);
}

// Pulled out right after the 5th program request took: that page is
// programmed and reported done, the next request finds the device gone.
TEST(RequestRules, DeviceUnpluggedRightAfterARequest) {
    DescribedBench bench("unplugged-after-program");
    const DeviceHandle flash = bench.OpenFirst();
    bench.Send(flash, 0, {kClearPageBuffer});
    bench.Send(flash, 0, {kLoadPageBuffer, 0, 0, 1, 0x00});
    for (uint32_t page = 0; page < 5; ++page) ASSERT_TRUE(bench.Send(flash, 0, ProgramRequest(0x2000 + page * 0x400)));
    EXPECT_EQ(bench.hub.ModeOf(0), HubMode::Absent);
    EXPECT_EQ(bench.device().flash()[0x2000 + 4 * 0x400], 0x00) << "the 5th page took";
    EXPECT_FALSE(bench.Send(flash, 0, ProgramRequest(0x2000 + 5 * 0x400)));
    EXPECT_EQ(bench.hub.hid().GetLastError(), kErrorDeviceNotConnected);
    EXPECT_EQ(bench.device().flash()[0x2000 + 5 * 0x400], 0xFF);
    bench.clock.Advance(500);
    EXPECT_EQ(bench.hub.ModeOf(0), HubMode::Flash);
}

}  // namespace
}  // namespace nuv::sim
