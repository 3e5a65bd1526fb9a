/*
 * Drives FirmwareUpdate against a simulated hub in flash mode, once for each device family or
 * image layout, and checks the operator lines, the written range, the boot region left alone, the
 * result log, the FWVer record and the hand-back to application mode. Each case builds its image
 * and the old flash with the shared image helpers, sets the hub's flash usage and identification
 * bytes, connects with the probed kind and loads the image before the single FirmwareUpdate call.
 * A second test checks the report's version-before field after a clean read and after a failed
 * one.
 */
#include "procedures/firmware_update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "procedures/firmware_images.h"
#include "procedures/procedure_rig.h"
#include "protocol/chip_identification.h"
#include "protocol/family_traits.h"
#include "wire/wire_format.h"

namespace nuv {
namespace {

using sim::Family;
using sim::HubMode;
using testing::Bytes;
using testing::FirmwareImage;
using testing::OldFlash;
using testing::ProcedureRig;
using testing::WithoutTimes;
using Lines = std::vector<std::string>;

// Device kinds as the start-up probes would report them, passed to ConnectFlash; kDefault is
// value-initialized, and the others carry their family.
constexpr DeviceKind kDefault{};
constexpr DeviceKind kFF85{Family::FF85};
constexpr DeviceKind kFF89{Family::FF89};
constexpr DeviceKind kFF52{Family::FF52};

// A hub for the family, waiting in flash mode, whose flash holds exactly the given bytes.
sim::HubConfig FlashModeHub(Family family, const Bytes& flash) {
    sim::HubConfig config = sim::DefaultHubConfig(family, HubMode::Flash);
    config.flash = flash;
    return config;
}

// Copies bytes[from, to); callers keep from <= to <= bytes.size(), and from == to gives an empty
// vector.
Bytes Slice(const Bytes& bytes, size_t from, size_t to) {
    return Bytes(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(to));
}

Lines Concat(Lines head, const Lines& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// What follows the family-specific lines when the first attempt succeeds; the time shows as #
// because the lines go through WithoutTimes.
const Lines kOneGoodAttempt = {"erase", "write", "read", "Compare OK.", "Total Time: # s\n"};

// flashUsage and identification configure the hub, kind goes to ConnectFlash, and
// linesBeforeWriting precede kOneGoodAttempt in the expected lines.
struct FamilyCase {
    const char* name;
    Family family;
    uint16_t flashUsage;
    std::array<uint8_t, 3> identification;
    DeviceKind kind;          // as the start-up probes found the family
    size_t imageSize;
    bool wholeImage;          // written from 0, boot region included
    Lines linesBeforeWriting;
};

// Image sizes fix the range end: 129024 is 0x1F800, 130048 is 0x1FC00, 57344 is 0xE000, and 194560
// is cut to 0x1FC00. Cases written whole start at 0x000000, the others at 0x002000.
const FamilyCase kFamilies[] = {
    {"default", Family::Default, 0xDB, {0x81, 0x75, 0x00}, kDefault, 129024, false,
     {"Preload Code Version: PRELOAD-DEV", " -> Internal Clock", "Old Version: OLD-SLOT", "New Version: NEW-VER\n",
      " -> ENABLE_IVT_MAP_TO_FLASH: On", "Start Load Code Flow(0x002000 ~ 0x01F800)."}},
    {"FF85", Family::FF85, 0xD0, {0x82, 0x95, 0x00}, kFF85, 130048, false,
     {"Preload Code Version: PRELOAD-DEV", " -> Internal Clock", "Old Version: OLD-SLOT", "New Version: NEW-VER\n",
      " -> ENABLE_IVT_MAP_TO_FLASH: On", "Start Load Code Flow(0x002000 ~ 0x01FC00)."}},
    // The 190 KB layout is cut at 127 KB: the device's parameter area above stays.
    {"190 KB image", Family::Default, 0xDB, {0x81, 0x75, 0x00}, kDefault, 194560, false,
     {"Preload Code Version: PRELOAD-DEV", " -> Internal Clock", "Old Version: OLD-SLOT", "New Version: NEW-VER\n",
      " -> ENABLE_IVT_MAP_TO_FLASH: On", "Start Load Code Flow(0x002000 ~ 0x01FC00)."}},
    {"DD variant", Family::Default, 0xDD, {0x81, 0x75, 0x00}, kDefault, 129024, true,
     {"Old Version: PRELOAD-DEV", "New Version: NEW-VER\n", "Start Load Code Flow(0x000000 ~ 0x01F800)."}},
    {"FF89 chip class 0", Family::FF89, 0xDB, {0x89, 0x12, 0x02}, kFF89, 57344, false,
     {"Preload Code Version: PRE-IMG", " -> External Clock", "Old Version: OEM-OLD", "New Version: OEM-NEW\n",
      "Start Load Code Flow(0x002000 ~ 0x00E000)."}},
    {"FF89 chip class 1", Family::FF89, 0xDB, {0x89, 0x12, 0x03}, kFF89, 57344, true,
     {"Preload Code Version: PRE-IMG", " -> External Clock", "Old Version: OEM-OLD", "New Version: OEM-NEW\n",
      "Start Load Code Flow(0x000000 ~ 0x00E000)."}},
    {"FF52", Family::FF52, 0xDB, {0x52, 0x01, 0x00}, kFF52, 129024, true,
     {"Preload Code Version: PRE-IMG", " -> External Clock", "Old Version: OEM-OLD", "New Version: OEM-NEW\n",
      "Start Load Code Flow(0x000000 ~ 0x01F800)."}},
};

TEST(FirmwareUpdate, EachFamilyIsWrittenVerifiedAndHandedBack) {
    for (const FamilyCase& c : kFamilies) {
        SCOPED_TRACE(c.name);
        const Bytes image = FirmwareImage(c.imageSize);
        const Bytes old = OldFlash(image);
        sim::HubConfig config = FlashModeHub(c.family, old);
        config.flashUsage = c.flashUsage;
        config.identification = c.identification;
        ProcedureRig rig(config);
        rig.frame.settings.RemoveRescan = 0;
        rig.ConnectFlash(c.kind);
        rig.image.bytes = image;

        FirmwareUpdate(rig.context);

        EXPECT_EQ(WithoutTimes(rig.window.linesOfRun), Concat(c.linesBeforeWriting, kOneGoodAttempt));
        // With an image of 194560 bytes, end is 130048 (0x1FC00); with 57344 bytes it stays 57344.
        const size_t start = c.wholeImage ? 0 : 0x2000;
        const size_t end = std::min<size_t>(image.size(), 130048);
        // The version copy applies only to images of at least 0x1F7F0 bytes, so the 57344-byte
        // FF89 class 0 image is compared unchanged.
        const Bytes written = c.wholeImage ? image : testing::WithVersionCopy(image);
        EXPECT_EQ(Slice(rig.flash(), start, end), Slice(written, start, end));
        EXPECT_EQ(Slice(rig.flash(), 0, start), Slice(old, 0, start));   // the boot region kept
        // Above end the old flash stays, which includes the parameter area of the 190 KB case from
        // 0x1FC00.
        EXPECT_EQ(Slice(rig.flash(), end, old.size()), Slice(old, end, old.size()));
        // The device records boot-region writes only when the image is written whole.
        EXPECT_EQ(rig.device().bootRegionTouches().empty(), !c.wholeImage);

        EXPECT_EQ(rig.ResultLog(), (Lines{"New OEM Version: OEM-NEW\n", "Old OEM Version: OEM-OLD\n", "Success"}));
        EXPECT_EQ(rig.frame.exitCode, 0);
        // The stored version is the image's OEM field, not its 0x90 version field.
        EXPECT_EQ(rig.records().at("SOFTWARE\\NUV\\DRAV\\FWVer"), "OEM-NEW");
        EXPECT_EQ(rig.window.versionLine, "Current firmware version: OEM-NEW");
        EXPECT_EQ(rig.messages(), (Lines{"Instructions:", "Waiting a few seconds..."}));
        EXPECT_EQ(rig.frame.operatorMessages.fontColour, colours::kGreen);
        EXPECT_TRUE(rig.window.finishedPicture);
        EXPECT_EQ(rig.window.closes, 1);   // PASS of CLOSEAPP defaults to 1
        EXPECT_EQ(rig.session.connectionState, ConnectionState::Application);
        EXPECT_EQ(rig.Count(wire::kFinishFlash), 1u);
        // The run leaves its context inactive once it has handed the device back.
        EXPECT_FALSE(rig.context.active);
        // The identification is confirmed (two reads that agree) only where the
        // class chooses the row; the report has the class for every family.
        EXPECT_EQ(rig.Count(wire::kReadMemoryHigh), ChipClassMatters(c.family) ? 2u : 1u);
        const auto& id = c.identification;
        // The class is derived from all three identification bytes, so the two FF89 cases differ
        // only in the third byte (0x02 and 0x03).
        EXPECT_EQ(rig.frame.report.device.chipClass, ChipClassOf(id[0], id[1], id[2]));
    }
}

// The report's version before the update is the one read, and none when that
// read failed all its tries: an empty text would pass for an erased field.
TEST(FirmwareUpdate, NotesTheVersionBeforeOnlyWhenItWasRead) {
    // The rule is a fault injected into the hub, and versionBefore is the value the report should
    // then hold.
    const struct {
        const char* rule;   // empty: none
        std::optional<std::string> versionBefore;
    } cases[] = {
        {"", "OEM-OLD"},
        {"READFLASH @0x3100 #1 FAIL", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        const Bytes image = FirmwareImage(129024);
        sim::HubConfig config = FlashModeHub(Family::Default, OldFlash(image));
        // An empty rule injects no fault.
        if (*c.rule != '\0') config.faults.requestRules.push_back(testing::Rule(c.rule));
        ProcedureRig rig(config);
        rig.ConnectFlash(kDefault);
        rig.image.bytes = image;
        // This seeds the field with a foreign value, so that a run which neither overwrote nor
        // cleared it would fail both cases.
        rig.frame.report.device.versionBefore = "a unit before";

        FirmwareUpdate(rig.context);

        EXPECT_EQ(rig.frame.report.device.versionBefore, c.versionBefore);
        // A failed version read costs only the report field, and the update still succeeds.
        EXPECT_EQ(rig.frame.exitCode, 0);
    }
}

}  // namespace
}  // namespace nuv
