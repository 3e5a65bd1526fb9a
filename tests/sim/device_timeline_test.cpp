// When the simulated device shows itself, goes and comes back: the worked
// examples of docs/simulated-device.md, driven with raw reports.
#include <gtest/gtest.h>

#include "sim/hub_bench.h"
#include "sim/service_errors.h"

namespace nuv::sim {
namespace {

using namespace wire;

constexpr uint8_t kAppId = kFixedReportId;

TEST(DeviceTimeline, FinishingRequestBringsBackWhatReturnModeSays) {
    struct Case {
        const char* example;
        bool imageWritten;   // the page after the boot region programmed before finishing
        HubMode after;
    } cases[] = {
        {"returns-in-flash-mode", true, HubMode::Flash},
        {"returns-by-image", true, HubMode::Application},
        {"returns-by-image", false, HubMode::Flash},   // an erase-only run leaves no image
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.example) + (c.imageWritten ? ", image" : ", erased"));
        DescribedBench bench(c.example);
        const DeviceHandle flash = bench.OpenFirst();
        if (c.imageWritten) bench.ProgramByte(flash, 0x2000, 0x12);
        ASSERT_TRUE(bench.Send(flash, 0, {kFinishFlash}));
        EXPECT_EQ(bench.hub.ModeOf(0), HubMode::Absent);
        bench.clock.Advance(800);
        EXPECT_EQ(bench.hub.ModeOf(0), c.after);
    }
}

// The traffic record ends with how the device is left once what is pending
// for it has happened, so a later run can start from there.
TEST(DeviceTimeline, RecordEndsWithHowTheDeviceIsLeft) {
    DescribedBench bench("boot-region-watch");   // in flash mode, recording its traffic
    const DeviceHandle flash = bench.OpenFirst();
    const auto left = [&] {
        NoteHowDevicesAreLeft(bench.hub);
        const std::string log = bench.folder.Read("traffic.log");
        const size_t start = log.rfind('\n', log.size() - 2) + 1;
        return log.substr(start, log.size() - 1 - start);
    };
    EXPECT_EQ(left(), "                  dev0 LEFT FLASH");
    ASSERT_TRUE(bench.Send(flash, 0, {kFinishFlash}));
    EXPECT_EQ(bench.hub.ModeOf(0), HubMode::Absent);
    EXPECT_EQ(left(), "                  dev0 LEFT APPLICATION") << "it comes back";
    bench.device().Unplug();
    EXPECT_EQ(left(), "                  dev0 LEFT ABSENT");
}

// The host tries each request up to ten times; what it sees when the device
// leaves the bus during the transfer, or never sees the first attempt.
TEST(DeviceTimeline, ModeSwitchTransfersThatFailAsOnARealBus) {
    {
        SCOPED_TRACE("the flash-mode request took, reported failed");
        DescribedBench bench("flash-entry-took");
        const DeviceHandle app = bench.OpenFirst();
        EXPECT_FALSE(bench.Send(app, kAppId, {kEnterFlashMode, 0}));
        EXPECT_EQ(bench.hub.hid().GetLastError(), kErrorDeviceNotConnected);
        EXPECT_EQ(bench.SendTrying(app, kAppId, {kEnterFlashMode, 0}), 0);   // the interface is gone
        bench.clock.Advance(800);
        EXPECT_EQ(bench.hub.ModeOf(0), HubMode::Flash);
    }
    {
        SCOPED_TRACE("the finishing request lost once");
        DescribedBench bench("finish-lost");
        const DeviceHandle flash = bench.OpenFirst();
        EXPECT_EQ(bench.SendTrying(flash, 0, {kFinishFlash}), 2);
        EXPECT_EQ(bench.hub.traffic().Entries().front().ok, false);
        bench.clock.Advance(799);
        EXPECT_EQ(bench.hub.ModeOf(0), HubMode::Absent);   // counted from the attempt the device saw
        bench.clock.Advance(1);
        EXPECT_EQ(bench.hub.ModeOf(0), HubMode::Application);
    }
}

TEST(DeviceTimeline, DeviceArrivesLater) {
    DescribedBench bench("arrives-later");
    EXPECT_TRUE(bench.VisibleUsages().empty());
    bench.clock.Advance(2999);
    EXPECT_TRUE(bench.VisibleUsages().empty());
    bench.clock.Advance(1);
    const auto usages = bench.VisibleUsages();
    ASSERT_EQ(usages.size(), 1u);
    EXPECT_EQ(usages[0].usage, 0x80);
}

// Unplugging is the world's doing: a mode switch under way is lost with the
// power, and the device comes back as it boots.
TEST(DeviceTimeline, UnpluggedWhateverItDoesAndPluggedInAgain) {
    DescribedBench bench("unplugged-and-back");
    const DeviceHandle app = bench.OpenFirst();
    bench.clock.Advance(4500);
    ASSERT_TRUE(bench.Send(app, kAppId, {kEnterFlashMode, 0}));
    bench.clock.Advance(500);
    EXPECT_EQ(bench.hub.ModeOf(0), HubMode::Absent);
    bench.clock.Advance(1999);
    EXPECT_EQ(bench.hub.ModeOf(0), HubMode::Absent);   // the flash mode never showed
    bench.clock.Advance(1);
    EXPECT_EQ(bench.hub.ModeOf(0), HubMode::Application);
    EXPECT_FALSE(bench.Send(app, kAppId, {kEnterFlashMode, 0}));
    EXPECT_EQ(bench.hub.hid().GetLastError(), kErrorDeviceNotConnected);
    const DeviceHandle again = bench.OpenFirst();
    EXPECT_TRUE(bench.Send(again, kAppId, {kEnterFlashMode, 0}));
}

// A unit is taken away at its time even when it was just sent into flash mode.
TEST(DeviceTimeline, DockRemovalStandsWhateverTheUnitIsAsked) {
    DescribedBench bench("docking");
    ASSERT_TRUE(bench.Send(bench.OpenFirst(), kAppId, {kEnterFlashMode, 0}));
    bench.clock.Advance(800);
    ASSERT_TRUE(bench.Send(bench.OpenFirst(), 0, {kFinishFlash}));
    bench.clock.Advance(800);
    ASSERT_EQ(bench.hub.ModeOf(0), HubMode::Application);   // back; taken away 5000 ms from now

    bench.clock.Advance(4000);
    ASSERT_TRUE(bench.Send(bench.OpenFirst(), kAppId, {kEnterFlashMode, 0}));
    bench.clock.Advance(800);
    EXPECT_EQ(bench.hub.ModeOf(0), HubMode::Flash);
    bench.clock.Advance(200);
    EXPECT_EQ(bench.hub.ModeOf(0), HubMode::Absent);
    EXPECT_EQ(bench.device().retiredUnits().size(), 1u);
    bench.clock.Advance(3000);
    EXPECT_EQ(bench.hub.ModeOf(0), HubMode::Application);
    EXPECT_EQ(bench.device().unit(), 1);
}

}  // namespace
}  // namespace nuv::sim
