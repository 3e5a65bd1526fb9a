// Every row of the family table against the simulated hub, which declares
// on its own what each family's device shows: the probes tell the family,
// the application mode accepts its image, the flash mode is found after the
// switch, the device comes to this very row, and the update writes the range
// the row says, verifies it and hands the device back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "procedures/firmware_images.h"
#include "procedures/firmware_update.h"
#include "procedures/procedure_rig.h"
#include "protocol/application_requests.h"
#include "protocol/chip_identification.h"
#include "protocol/device_modes.h"
#include "protocol/family_probes.h"
#include "protocol/family_traits.h"

namespace nuv {
namespace {

using testing::Bytes;
using Lines = std::vector<std::string>;

// A firmware image the row's application mode takes, larger than the boot region.
size_t ImageSizeFor(const FamilyTraits& row) {
    if (row.sizes.firmwareFromLimit) return 129024;
    for (int64_t size : row.sizes.firmwareSizes)
        if (size > 0x2000) return static_cast<size_t>(size);
    ADD_FAILURE() << row.name << " accepts no firmware image";
    return 0;
}

sim::HubConfig DeviceFor(const FamilyTraits& row, const Bytes& flash) {
    sim::HubConfig config = sim::DefaultHubConfig(row.family, sim::HubMode::Application);
    if (row.variantDD) config.flashUsage = kVariantDDUsage.usage;
    if (row.chipClasses == ChipClasses::Zero) config.identification = {0x00, 0x00, 0x00};
    if (row.chipClasses == ChipClasses::NotZero) config.identification = {0x89, 0x12, 0x03};
    config.flash = flash;
    return config;
}

Bytes Slice(const Bytes& bytes, size_t from, size_t to) {
    return Bytes(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(to));
}

TEST(FamilyTable, EveryRowConnectsUpdatesAndHandsBackOnTheSimulatedHub) {
    for (const FamilyTraits& row : FamilyTable()) {
        SCOPED_TRACE(row.name);
        const Bytes image = testing::FirmwareImage(ImageSizeFor(row));
        const Bytes old = testing::OldFlash(image);
        testing::ProcedureRig rig(DeviceFor(row, old));
        rig.frame.settings.RemoveRescan = 0;
        DeviceSession& session = rig.session;
        rig.image.bytes = image;

        session.deviceKind.family = FamilyOf(ProbeFamilies(session));
        EXPECT_EQ(session.deviceKind.family, row.family);
        EXPECT_EQ(ConnectApplicationMode(session), ConnectOutcome::FirmwareAccepted);
        EXPECT_TRUE(EnterFlashMode(session));
        ConnectDevice(session, DeviceMode::Disconnect);
        EXPECT_EQ(ConnectFlashMode(session), ConnectOutcome::FlashMode);
        const std::optional<ChipClass> chipClass = IdentifyChip(session, ConnectionState::Flash);
        ASSERT_TRUE(chipClass.has_value());
        EXPECT_EQ(&TraitsOf(session.deviceKind, *chipClass), &row);
        rig.Forget();

        FirmwareUpdate(rig.context);

        EXPECT_EQ(rig.frame.exitCode, 0);
        EXPECT_EQ(rig.ResultLog().back(), "Success");
        const size_t start = row.update.wholeImage ? 0 : 0x2000;
        const Bytes written = row.update.checksCompatibility ? testing::WithVersionCopy(image) : image;
        EXPECT_EQ(Slice(rig.flash(), start, image.size()), Slice(written, start, image.size()));
        EXPECT_EQ(Slice(rig.flash(), 0, start), Slice(old, 0, start));
        EXPECT_EQ(rig.device().bootRegionTouches().empty(), !row.update.wholeImage);
        EXPECT_EQ(session.connectionState, ConnectionState::Application);
    }
}

}  // namespace
}  // namespace nuv
