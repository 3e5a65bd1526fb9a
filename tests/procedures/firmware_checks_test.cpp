// The firmware update's refusals before any flash change, and the bytes its
// checks let differ.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "procedures/firmware_images.h"
#include "procedures/firmware_update.h"
#include "wire/wire_format.h"

namespace nuv {
namespace {

using testing::Bytes;
using testing::DefaultFamilyRun;
using testing::FirmwareImage;
using testing::OldFlash;

struct CheckCase {
    const char* name;
    size_t imageSize;
    std::function<void(Bytes& flash)> deviceDiffers;   // from the image's boot region
    std::function<void(Settings&)> settings;
    uint8_t exitCode;
    std::string lastLine;   // of the operator messages, for refusals
};

void FlipClock(Bytes& flash) { flash[0x87] ^= 0x10; }
void ChangeVectorAt0x100(Bytes& flash) { flash[0x100] = static_cast<uint8_t>(flash[0x100] + 1); }

const CheckCase kCases[] = {
    {"no image", 0, {}, {}, 161, "Size error."},
    {"nothing above the boot region", 8192, {}, {}, 161, "Size error."},
    {"clock setting differs", 129024, FlipClock, {}, 162, "Clock setting not match."},
    {"vector table differs", 129024, ChangeVectorAt0x100, {}, 163, ""},
    {"clock check switched off", 129024, FlipClock, [](Settings& s) { s.NoCheckClockMatch = 1; }, 0, ""},
    {"vector table check switched off", 129024, ChangeVectorAt0x100, [](Settings& s) { s.NoCheckIvt = 1; }, 0, ""},
    {"only exempt bytes differ", 129024,
     [](Bytes& flash) {
         for (size_t at : {0, 1, 2, 3, 0x1D, 0x1E, 0x1F, 0x8D, 0x95}) flash[at] ^= 0x5A;
         flash[0x87] ^= 0x01;   // not the clock bit
     },
     {}, 0, ""},
};

TEST(FirmwareUpdateChecks, RefusalsLeaveTheFlashAndTheLogAlone) {
    for (const CheckCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const Bytes image = FirmwareImage(c.imageSize);
        Bytes old = OldFlash(FirmwareImage(129024));
        std::copy_n(image.begin(), std::min<size_t>(image.size(), 0x2000), old.begin());
        if (c.deviceDiffers) c.deviceDiffers(old);
        DefaultFamilyRun run(image, {}, old);
        if (c.settings) c.settings(run.frame.settings);

        FirmwareUpdate(run.context);

        EXPECT_EQ(run.frame.exitCode, c.exitCode);
        if (c.exitCode == 0) continue;
        if (!c.lastLine.empty()) {
            EXPECT_EQ(run.messages().back(), c.lastLine);
        }
        EXPECT_EQ(run.flash(), old);
        for (uint8_t opcode : {wire::kEraseBlocks, wire::kClearPageBuffer, wire::kLoadPageBuffer,
                               wire::kProgramPage, wire::kFinishFlash})
            EXPECT_EQ(run.Count(opcode), 0u) << int{opcode};
        EXPECT_FALSE(run.ResultLogWritten());
        EXPECT_EQ(run.Record("FWVerPending"), std::nullopt) << "a refused image leaves the next run free to choose";
        // The clock and vector-table refusals give the close box back; the size refusal changes nothing.
        EXPECT_EQ(run.window.systemMenu, c.exitCode != 161);
        EXPECT_EQ(run.session.connectionState, ConnectionState::Flash);
    }
}

// A lost link while the device's first 2 KB are read says nothing about the
// image: no clock or vector-table refusal, but a failure with its result
// log, the flash untouched, and the device still in flash mode for the next run.
TEST(FirmwareUpdateChecks, AnUnreadVectorTableFailsTheRunInsteadOfRefusingTheImage) {
    for (const char* rule : {"READFLASH @0x0 #1 FAIL", "READFLASH @0x87 #1 FAIL", "READFLASH @0x7FF #1 FAIL"}) {
        SCOPED_TRACE(rule);
        const Bytes image = FirmwareImage(129024);
        const Bytes old = OldFlash(image);
        DefaultFamilyRun run(image, [rule](sim::HubConfig& h) { h.faults.requestRules.push_back(testing::Rule(rule)); });

        FirmwareUpdate(run.context);

        EXPECT_EQ(run.frame.exitCode, 16);
        EXPECT_EQ(run.ResultLog(), std::vector<std::string>{"Failure"});
        EXPECT_EQ(run.flash(), old);
        for (uint8_t opcode : {wire::kEraseBlocks, wire::kProgramPage, wire::kFinishFlash})
            EXPECT_EQ(run.Count(opcode), 0u) << int{opcode};
        EXPECT_EQ(run.session.connectionState, ConnectionState::Flash);
    }
}

TEST(FirmwareUpdateChecks, VectorTableErrorNamesTheFirstDifference) {
    const Bytes image = FirmwareImage(129024);
    Bytes old = OldFlash(image);
    old[0x7FF] = static_cast<uint8_t>(image[0x7FF] ^ 1);
    old[0x123] = 0xAB;
    DefaultFamilyRun run(image, {}, old);

    FirmwareUpdate(run.context);

    char expected[64];
    std::snprintf(expected, sizeof expected, "IVT Error(123h)(%02Xh != ABh).", unsigned{image[0x123]});
    EXPECT_EQ(run.messages().back(), expected);
    EXPECT_EQ(run.frame.exitCode, 163);
}

// Short images: the range above the boot region must not be empty; with
// WholeImage any image is written from 0. Nothing is read or written
// outside the buffers (the sanitizer run watches).
TEST(FirmwareUpdateChecks, ShortImagesWriteWhatTheyHold) {
    {
        SCOPED_TRACE("one byte above the boot region");
        const Bytes image = FirmwareImage(8193);
        DefaultFamilyRun run(image);
        FirmwareUpdate(run.context);
        EXPECT_EQ(run.frame.exitCode, 0);
        EXPECT_EQ(run.flash()[0x2000], image[0x2000]);
        EXPECT_TRUE(run.Blank(0x2001, 0x2400));
        EXPECT_EQ(run.LinesFromStart().front(), "Start Load Code Flow(0x002000 ~ 0x002001).");
    }
    {
        SCOPED_TRACE("100 bytes on a device written whole");
        const Bytes image = FirmwareImage(100);
        sim::HubConfig config = sim::DefaultHubConfig(sim::Family::FF52, sim::HubMode::Flash);
        config.flash = OldFlash(FirmwareImage(129024));
        testing::ProcedureRig rig(config);
        rig.frame.settings.RemoveRescan = 0;
        rig.ConnectFlash({wire::Family::FF52});
        rig.image.bytes = image;
        FirmwareUpdate(rig.context);
        EXPECT_EQ(rig.frame.exitCode, 0);
        EXPECT_EQ(Bytes(rig.flash().begin(), rig.flash().begin() + 100), image);
        EXPECT_TRUE(std::all_of(rig.flash().begin() + 100, rig.flash().begin() + 1024, [](uint8_t b) { return b == 0xFF; }));
        EXPECT_EQ(rig.ResultLog().front(), "New OEM Version: \n");   // the OEM field lies beyond the image
    }
}

}  // namespace
}  // namespace nuv
