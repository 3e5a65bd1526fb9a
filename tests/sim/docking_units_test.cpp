// Docked units that differ, each with its keys and flash file, and a dock
// that goes on past a unit that was pulled out.
#include <gtest/gtest.h>

#include <string>

#include "sim/hub_bench.h"

namespace nuv::sim {
namespace {

using namespace wire;

struct Dock : DescribedBench {
    Dock() : DescribedBench("docking-units-differ", {{"dock.img", std::string(0x100, '\x11')},
                                                     {"unit2.img", std::string(0x100, '\x22')}}) {}

    // What the host does to a unit in application mode: flash mode, one
    // byte programmed at 0x3000, back; then the dock takes it away and
    // docks the next.
    void Update(uint8_t value) {
        ASSERT_TRUE(Send(OpenFirst(), kFixedReportId, {kEnterFlashMode, 0}));
        clock.Advance(800);
        const DeviceHandle flash = OpenFirst();
        ProgramByte(flash, 0x3000, value);
        ASSERT_TRUE(Send(flash, 0, {kFinishFlash}));
        clock.Advance(800 + 5000 + 3000);
        hub.ModeOf(0);   // the bus looks at its devices
    }
    HidCaps Usage() {
        const auto usages = VisibleUsages();
        return usages.empty() ? HidCaps{} : usages.front();
    }
};

TEST(DockingUnits, EachUnitHasItsKeysAndItsFlash) {
    Dock dock;
    SimDevice& device = dock.device();
    EXPECT_EQ(device.flash()[0], 0x11);
    dock.Update(0x01);

    ASSERT_EQ(device.unit(), 1);
    EXPECT_EQ(dock.Usage().usagePage, 0xFF85);
    EXPECT_EQ(dock.hub.HardwareIdsOf(0).front(), "USB\\VID_1EE9&PID_5150&REV_0200");
    EXPECT_EQ(device.flash()[0], 0x22);   // its own file
    dock.Update(0x02);

    ASSERT_EQ(device.unit(), 2);
    EXPECT_EQ(dock.Usage().usagePage, 0xFF83);
    EXPECT_EQ(device.flash()[0], 0x11);   // the device's file, as it was at the start
    for (int i = 0; i < 40; ++i) dock.Send(dock.OpenFirst(), kFixedReportId, {kParameterControl, 0});
    EXPECT_EQ(dock.hub.ModeOf(0), HubMode::Absent);   // pulled out, and the dock goes on
    dock.clock.Advance(3000);
    EXPECT_EQ(dock.hub.ModeOf(0), HubMode::Flash);
    ASSERT_EQ(device.unit(), 3);
    dock.ProgramByte(dock.OpenFirst(), 0x3000, 0x04);

    std::string error;
    ASSERT_TRUE(SaveHubFlash(dock.description, dock.hub, error)) << error;
    EXPECT_EQ(dock.folder.Read("unit2.img")[0x3000], '\x02');
    EXPECT_EQ(dock.folder.Read("dock.img")[0x3000], '\x04');   // unit 4, the last docked without a file
    EXPECT_EQ(device.FlashOfUnit(0)[0x3000], 0x01);
}

}  // namespace
}  // namespace nuv::sim
