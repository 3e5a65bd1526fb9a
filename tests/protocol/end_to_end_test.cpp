/*
 * Runs a whole session for each family against the simulated hub. It connects in application mode,
 * enters flash mode, reconnects to the flash interface and identifies the chip. It then erases,
 * programs and reads back a range through ProgramAndReadBack, finishes, and reconnects in
 * application mode. A second test repeats the flow while the hub fails transfers and spoils
 * answers on a schedule, so each step must get through on its retries.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "protocol/application_requests.h"
#include "protocol/chip_identification.h"
#include "protocol/device_modes.h"
#include "protocol/flash_requests.h"
#include "protocol/memory_reads.h"
#include "protocol/page_programming.h"
#include "protocol/protocol_rig.h"

namespace nuv {
namespace {

using sim::Family;
using sim::HubMode;
using Bytes = std::vector<uint8_t>;

// Per family: the DeviceKind preset on the session, an image size that ConnectApplicationMode
// accepts as firmware, the hub's flash usage and the class IdentifyChip should report.
struct FamilyCase {
    const char* name;
    Family family;
    DeviceKind kind;
    int32_t imageSize;
    uint16_t flashUsage;
    ChipClass chipClass;
};

const FamilyCase kFamilies[] = {
    {"default", Family::Default, {}, 129024, 0xDB, 2},
    {"FF85", Family::FF85, {Family::FF85}, 129024, 0xD0, 3},
    {"FF89", Family::FF89, {Family::FF89}, 57344, 0xDB, 1},
    {"FF52", Family::FF52, {Family::FF52}, 129024, 0xDB, 0},
};

constexpr uint32_t kStart = 0x2000;

// Programs a range with one erased page inside, reads it back, and checks
// it against the simulated flash.
void ProgramAndReadBack(testing::ProtocolRig& rig, int32_t length) {
    Bytes data(static_cast<size_t>(length));
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13 + i / 256);
    // The 0xFF run covers exactly the third 1024-byte page from kStart.
    std::fill(data.begin() + 2048, data.begin() + 3072, 0xFF);

    // Rounds the length up to whole 1024-byte blocks: 9 × 1024 + 300 needs 10, and 6 × 1024 needs
    // 6.
    EXPECT_TRUE(EraseBlocks(rig.session, kStart, static_cast<uint16_t>((length + 1023) / 1024)));
    EXPECT_TRUE(ProgramPages(rig.session, kStart, length, data.data()));
    Bytes back(data.size(), 0);
    EXPECT_TRUE(ReadFlashRange(rig.session, kStart, length, back.data()));

    EXPECT_EQ(back, data);
    const auto& flash = rig.hub.device(0).flash();
    // Comparing the simulated flash as well as the read-back catches a fault that programming and
    // reading would share.
    EXPECT_TRUE(std::equal(data.begin(), data.end(), flash.begin() + kStart));
}

TEST(ProtocolEndToEnd, EachFamilyConnectsEntersFlashModeProgramsAndReadsBack) {
    for (const FamilyCase& c : kFamilies) {
        SCOPED_TRACE(c.name);
        testing::ProtocolRig rig;
        rig.AddHub(c.family, HubMode::Application, [&](sim::HubConfig& h) { h.flashUsage = c.flashUsage; });
        rig.session.deviceKind = c.kind;
        rig.image.bytes.assign(static_cast<size_t>(c.imageSize), 0);

        EXPECT_EQ(ConnectApplicationMode(rig.session), ConnectOutcome::FirmwareAccepted);
        ASSERT_EQ(rig.session.connectionState, ConnectionState::Application);

        EXPECT_TRUE(EnterFlashMode(rig.session));
        // Disconnecting drops the application handle, so the next search finds the flash interface
        // instead.
        ConnectDevice(rig.session, DeviceMode::Disconnect);
        // Finds the flash-mode interface.
        EXPECT_EQ(ConnectApplicationMode(rig.session), ConnectOutcome::FlashMode);
        ASSERT_EQ(rig.session.connectionState, ConnectionState::Flash);
        EXPECT_EQ(IdentifyChip(rig.session, ConnectionState::Flash), c.chipClass);

        ProgramAndReadBack(rig, 9 * 1024 + 300);

        static_cast<void>(FinishFlash(rig.session));
        rig.virtualHost.clock.Sleep(1000);
        ConnectApplicationMode(rig.session);
        EXPECT_EQ(rig.session.connectionState, ConnectionState::Application);
        // No failed HID transfer was traced anywhere in the flow.
        EXPECT_EQ(rig.CountTrace("failed HidD_"), 0u);
    }
}

TEST(ProtocolEndToEnd, RetriesCarryTheWorkThroughInjectedFailures) {
    testing::ProtocolRig rig;
    rig.AddHub(Family::Default, HubMode::Application, [](sim::HubConfig& h) {
        // Every seventh transfer fails and every third answer carries a wrong echo, spread through
        // the whole flow.
        h.faults.failEvery = 7;
        h.faults.wrongEchoEvery = 3;
        h.flash.assign(0x3200, 0x00);
        const char version[] = "FW 1.2.3";
        std::copy(std::begin(version), std::end(version), h.flash.begin() + 0x3100);
    });
    rig.image.bytes.assign(129024, 0);

    ConnectApplicationMode(rig.session);
    ASSERT_EQ(rig.session.connectionState, ConnectionState::Application);
    uint8_t version[32] = {};
    EXPECT_TRUE(ReadMemoryBlock(rig.session, 0x3100, 32, version));
    // The version's terminating zero was copied into flash, so the 32-byte read compares as a C
    // string.
    EXPECT_STREQ(reinterpret_cast<const char*>(version), "FW 1.2.3");

    static_cast<void>(EnterFlashMode(rig.session));
    ConnectDevice(rig.session, DeviceMode::Disconnect);
    ConnectFlashMode(rig.session);
    ASSERT_EQ(rig.session.connectionState, ConnectionState::Flash);
    EXPECT_EQ(IdentifyChip(rig.session, ConnectionState::Flash), 2);

    ProgramAndReadBack(rig, 6 * 1024);

    // The traced failures show that both directions were struck and that the work still finished.
    EXPECT_GT(rig.CountTrace("failed HidD_SetFeature - 31"), 0u);
    EXPECT_GT(rig.CountTrace("failed HidD_GetFeature - 31"), 0u);
}

}  // namespace
}  // namespace nuv
