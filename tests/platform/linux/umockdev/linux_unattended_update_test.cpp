// The program's whole job through the real Linux device services: started
// beside its image with "/S", it finds the emulated hub, switches it to flash
// mode, writes and verifies the image, removes and rescans the device
// through `authorized`, and ends by itself; on a plain hub through hidraw,
// on a tablet's sensor hub through usbfs in its application mode and
// hidraw in its flash mode, and on a hub that no kernel driver holds
// through usbfs throughout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/entry.h"
#include "image/image_layout.h"
#include "platform/linux/umockdev/linux_machine_fixture.h"
#include "platform/temp_folder.h"
#include "ui/program.h"
#include "ui/sequencer_rig.h"

namespace nuv {
namespace {

using testing::FirmwareImage;
using testing::OldDeviceFor;

TEST(LinuxUnattendedUpdate, SilentRunBesideAnImageUpdatesTheDeviceAndEndsWithZero) {
    if (const std::string reason = testing::UmockdevUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
    enum class Layout { Plain, SensorHub, NoDriver };
    struct Case {
        const char* name;
        Layout layout;
        bool usbfs, hidraw, driverAtEnd;
    } cases[] = {
        {"plain", Layout::Plain, false, true, true},
        {"sensor hub", Layout::SensorHub, true, true, true},
        {"no kernel driver", Layout::NoDriver, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        testing::LinuxMachine m(folder.path(), {"/S"});
        const std::vector<uint8_t> image = FirmwareImage("ABC1.10");
        folder.Write("fw.bin", std::string(image.begin(), image.end()));
        if (c.layout != Layout::Plain) m.machine.SensorHubLayout(0);
        if (c.layout == Layout::NoDriver) m.machine.WithoutDriver(0);
        const int device = m.AddHub(OldDeviceFor(image, "ABC1.05"));
        m.loop.SetTimeLimit(3600000);
        Program program(m.host);

        EXPECT_EQ(RunProgram(program), 0u);
        EXPECT_EQ(m.loop.ending(), LoopEnding::Closed);
        EXPECT_EQ(m.hub.ModeOf(device), sim::HubMode::Application) << "handed back";
        const std::vector<uint8_t>& flash = m.hub.device(device).flash();
        for (int64_t at = kBootRegionSize; at < static_cast<int64_t>(image.size()); ++at) {
            if (at >= kVersionCopySlotOffset && at <= kVersionCopySlotLast) continue;
            ASSERT_EQ(flash[static_cast<size_t>(at)], image[static_cast<size_t>(at)]) << "at " << at;
        }
        EXPECT_EQ(program.operatorMessages.lines.back(), "Firmware update is completed and soon close menu.");
        // The closing sequence removed the application-mode device and the rescan brought it back.
        EXPECT_EQ(m.machine.Deauthorizations(device), 1);
        EXPECT_EQ(m.machine.Authorized(device), "1");
        EXPECT_TRUE(m.deviceTree.removed().empty());
        EXPECT_EQ(m.hid.OpenHandles(), 0u);
        EXPECT_EQ(m.machine.UsbfsReports(device) > 0, c.usbfs);
        EXPECT_EQ(m.machine.HidrawReports(device) > 0, c.hidraw);
        m.machine.Sync();
        EXPECT_EQ(m.machine.DriverBound(device), c.driverAtEnd);
        EXPECT_EQ(m.system.stderrText, "");
    }
}

}  // namespace
}  // namespace nuv
