// The program's whole job through the real Linux device services: started
// beside its image with "/S", it finds the emulated hub among the hidraw
// nodes, switches it to flash mode, writes and verifies the image, removes
// and rescans the device through `authorized`, and ends by itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/entry.h"
#include "image/image_layout.h"
#include "platform/linux/linux_machine_fixture.h"
#include "platform/temp_folder.h"
#include "ui/program.h"
#include "ui/sequencer_rig.h"

namespace nuv {
namespace {

using testing::FirmwareImage;
using testing::OldDeviceFor;

TEST(LinuxUnattendedUpdate, SilentRunBesideAnImageUpdatesTheDeviceAndEndsWithZero) {
    if (const std::string reason = testing::UmockdevUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
    testing::TempFolder folder;
    testing::LinuxMachine m(folder.path(), {"/S"});
    const std::vector<uint8_t> image = FirmwareImage("ABC1.10");
    folder.Write("fw.bin", std::string(image.begin(), image.end()));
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
}

}  // namespace
}  // namespace nuv
