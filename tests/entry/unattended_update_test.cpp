// The program's job from start to exit on the simulated hub, with the real
// procedures: started beside its image with "/S", it updates the device and
// ends by itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/entry.h"
#include "image/image_layout.h"
#include "ui/sequencer_rig.h"

namespace nuv {
namespace {

using testing::FirmwareImage;
using testing::SequencerRig;

TEST(UnattendedUpdate, SilentRunUpdatesTheDeviceAndEndsWithZero) {
    SequencerRig r({"/S"});
    const std::vector<uint8_t> image = FirmwareImage("ABC1.10");
    r.Image("fw.bin", image);
    const int device = r.hub.AddDevice(testing::OldDeviceFor(image, "ABC1.05"));
    r.loop().SetTimeLimit(3600000);

    EXPECT_EQ(RunProgram(r.program), 0u);
    EXPECT_EQ(r.loop().ending(), LoopEnding::Closed);
    EXPECT_EQ(r.hub.ModeOf(device), sim::HubMode::Application) << "handed back";
    const std::vector<uint8_t>& flash = r.hub.device(device).flash();
    for (int64_t at = kBootRegionSize; at < static_cast<int64_t>(image.size()); ++at) {
        if (at >= kVersionCopySlotOffset && at <= kVersionCopySlotLast) continue;
        ASSERT_EQ(flash[static_cast<size_t>(at)], image[static_cast<size_t>(at)]) << "at " << at;
    }
    EXPECT_NE(r.LastResultLog().find("Success"), std::string::npos) << r.LastResultLog();
}

}  // namespace
}  // namespace nuv
