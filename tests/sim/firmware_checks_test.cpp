// What the firmware itself does beyond the faults: the parameter area's
// length after a save, RAM lost in a mode switch, requests whose opcode does
// not fit, flash reads without echo, and the record of what touched the boot region.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/hub_bench.h"

namespace nuv::sim {
namespace {

using namespace wire;

constexpr uint8_t kAppId = kFixedReportId;

std::vector<uint8_t> Payload(const Report& report, size_t count) {
    return {report.begin() + 1, report.begin() + 1 + static_cast<std::ptrdiff_t>(count)};
}

TEST(FirmwareChecks, ParameterLengthChangesOnSaveAndRamIsLostInAModeSwitch) {
    DescribedBench bench("parameter-length-changes");
    const DeviceHandle app = bench.OpenFirst();
    auto reportedLength = [&](uint8_t selector) {
        bench.Send(app, kAppId, {kParameterControl, selector});
        return bench.Fetch(app, kAppId)[1 + kParameterLengthAt];
    };
    EXPECT_EQ(reportedLength(kReportParameterArea), 200);
    bench.Send(app, kAppId, {kWriteMemory, 0xC7, 0x10, 0x20, 1, 0x5A});   // the buffer's last byte, 0x2010C7
    EXPECT_EQ(reportedLength(kSaveParameterBuffer), 150);
    EXPECT_EQ(reportedLength(kReportParameterArea), 150);
    EXPECT_EQ(bench.device().flash()[0x1FC00 + 199], 0x5A);   // saved with the length reported before

    bench.Send(app, kAppId, {kEnterFlashMode, 0});
    bench.clock.Advance(800);
    const DeviceHandle flash = bench.OpenFirst();
    bench.Send(flash, 0, {kReadMemory, 0xC7, 0x10, 0x20, 1});
    EXPECT_EQ(bench.Fetch(flash, 0)[1 + kAddressedHeader], 0x00);
    EXPECT_EQ(bench.ReadFlash(flash, 0x1FC00 + 199, 1), std::vector<uint8_t>{0x5A});
}

// A memory access whose opcode does not fit its address is no request: the
// application firmware echoes it like anything it does not know, the flash
// mode drops it, as it drops every request it does not know.
TEST(FirmwareChecks, RequestsWhoseOpcodeDoesNotFit) {
    DescribedBench bench("opcode-checks");
    const DeviceHandle app = bench.OpenFirst();
    struct Case {
        std::vector<uint8_t> request;
        std::vector<uint8_t> answer;   // first payload bytes of the fetch
    } applicationCases[] = {
        {{kReadMemoryHigh, 0x00, 0x20, 0xF0, 3}, {kReadMemoryHigh, 0x00, 0x20, 0xF0, 3, 0x89, 0x12, 0x03}},
        {{kReadMemory, 0x00, 0x20, 0xF0, 3}, {kReadMemory, 0x00, 0x20, 0xF0, 3, 0x00, 0x00, 0x00}},
        {{kReadMemoryHigh, 0x00, 0x31, 0x00, 3}, {kReadMemoryHigh, 0x00, 0x31, 0x00, 3, 0x00, 0x00, 0x00}},
        {{kWriteMemoryHigh, 0x00, 0x10, 0x20, 1, 0x77}, {kWriteMemoryHigh, 0x00, 0x10, 0x20, 1, 0x77, 0x00, 0x00}},
        {{kReadMemory, 0x00, 0x10, 0x20, 1}, {kReadMemory, 0x00, 0x10, 0x20, 1, 0x00, 0x00, 0x00}},   // not written
    };
    for (const Case& c : applicationCases) {
        ASSERT_TRUE(bench.Send(app, kAppId, c.request));
        EXPECT_EQ(Payload(bench.Fetch(app, kAppId), c.answer.size()), c.answer);
    }

    bench.Send(app, kAppId, {kEnterFlashMode, 0});
    bench.clock.Advance(800);
    const DeviceHandle flash = bench.OpenFirst();
    bench.Send(flash, 0, {kReadMemoryHigh, 0x00, 0x20, 0xF0, 3});
    const Report identification = bench.Fetch(flash, 0);
    EXPECT_EQ(Payload(identification, 8), (std::vector<uint8_t>{kReadMemoryHigh, 0x00, 0x20, 0xF0, 3, 0x89, 0x12, 0x03}));
    for (const std::vector<uint8_t>& dropped : std::vector<std::vector<uint8_t>>{
             {kReadMemory, 0x00, 0x20, 0xF0, 3}, {0xC7, 0x01, 0x02}, {kClearPageBuffer}, {kEnterFlashMode, 0}}) {
        EXPECT_TRUE(bench.Send(flash, 0, dropped));
        EXPECT_EQ(bench.Fetch(flash, 0), identification) << int(dropped[0]);
    }
}

// A firmware whose flash reads do not repeat the request: zeros where the
// others put opcode, address and count; its memory reads still repeat theirs.
TEST(FirmwareChecks, FlashReadsWithoutEcho) {
    DescribedBench bench("reads-without-echo");
    bench.device().flash()[0x2001] = 0x5A;
    const DeviceHandle flash = bench.OpenFirst();
    bench.Send(flash, 0, {kReadFlash, 0x00, 0x20, 0x00, 2});
    EXPECT_EQ(Payload(bench.Fetch(flash, 0), 7), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0xFF, 0x5A}));
    bench.Send(flash, 0, {kReadMemoryHigh, 0x00, 0x20, 0xF0, 3});
    EXPECT_EQ(Payload(bench.Fetch(flash, 0), 5), (std::vector<uint8_t>{kReadMemoryHigh, 0x00, 0x20, 0xF0, 3}));
}

// Every erase, program and firmware write that touches 0x0000-0x1FFF is
// recorded and marked in the traffic record; the rest of the flash is not.
TEST(FirmwareChecks, BootRegionTouchesAreRecordedAndMarked) {
    DescribedBench bench("boot-region-watch");
    const DeviceHandle flash = bench.OpenFirst();
    struct Send {
        std::vector<uint8_t> payload;
        bool boot;
    } sends[] = {
        {{kEraseBlocks, 0x00, 0x20, 0x00, 0x01, 0x00}, false},
        {{kEraseBlocks, 0x00, 0x1C, 0x00, 0x02, 0x00}, true},   // 0x1C00 to 0x23FF
        {{kProgramPage, 0x00, 0x20, 0x00, 0x00, 0x04}, false},
        {{kProgramPage, 0x00, 0x1C, 0x00, 0x00, 0x04}, true},
        {{kReadFlash, 0x00, 0x00, 0x00, 0x10}, false},
        {{kFinishFlash}, false},
    };
    for (const Send& s : sends) bench.Send(flash, 0, s.payload);
    bench.clock.Advance(800);
    bench.Send(bench.OpenFirst(), kAppId, {kWriteMemory, 0xFF, 0x1F, 0x00, 1, 0x00});

    const std::vector<BootRegionTouch>& touches = bench.device().bootRegionTouches();
    ASSERT_EQ(touches.size(), 3u);
    EXPECT_EQ(touches[0].kind, RequestKind::EraseBlocks);
    EXPECT_EQ(touches[0].address, 0x1C00u);
    EXPECT_EQ(touches[0].length, 0x800u);
    EXPECT_EQ(touches[1].kind, RequestKind::ProgramPage);
    EXPECT_EQ(touches[2].kind, RequestKind::WriteMemory);
    EXPECT_EQ(touches[2].address, 0x1FFFu);
    EXPECT_TRUE(touches[2].reached);
    EXPECT_EQ(touches[2].tick, 800u);

    const auto& traffic = bench.hub.traffic().Entries();
    ASSERT_EQ(traffic.size(), std::size(sends) + 1);
    for (size_t i = 0; i < std::size(sends); ++i) EXPECT_EQ(traffic[i].bootRegion, sends[i].boot) << i;
    EXPECT_TRUE(traffic.back().bootRegion);
    const std::string log = bench.folder.Read("traffic.log");
    EXPECT_NE(log.find(" SET ok   BOOT 00 C2 00 1C 00 02 00 "), std::string::npos) << log;
    EXPECT_NE(log.find(" SET ok        00 C2 00 20 00 01 00 "), std::string::npos);
    // Each request's line ends with what a fault rule calls it.
    EXPECT_NE(log.find(" 00 00  ERASE @0x1C00\n"), std::string::npos);
    EXPECT_NE(log.find(" 00 00  PROGRAM @0x2000\n"), std::string::npos);
    EXPECT_NE(log.find(" 00 00  FINISH\n"), std::string::npos);
}

}  // namespace
}  // namespace nuv::sim
