/*
 * Tests how discovery finds and holds the hub's HID interfaces on the simulated bus.
 * OpenMatchingDevices walks interface indexes up to MaxScanDevice and opens each one.
 * MatchHidDevice then tests its usage pair and, where the family's filter applies, its product ID
 * against MainTargetPID. Matching handles are kept in deviceTable in enumeration order, followed
 * by a zero handle and a "Find N NUV SensorHub." trace line; CloseAllDevices closes them.
 * ProbeFamily looks for one family's hub without leaving a handle open or changing the table.
 */
#include "device/discovery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/session_fixture.h"
#include "protocol/family_probes.h"
#include "protocol/family_traits.h"

namespace nuv {
namespace {

using sim::Family;
using sim::HubConfig;
using sim::HubMode;
using testing::SimSession;
using Lines = std::vector<std::string>;

// Both product IDs are set to the one given, so the product-ID filter sees the same value in
// either mode.
HubConfig Hub(Family family = Family::Default, HubMode mode = HubMode::Application, uint16_t productId = 0x5150) {
    HubConfig config = sim::DefaultHubConfig(family, mode);
    config.productId = productId;
    config.flashProductId = productId;
    return config;
}

// The keyboard added first takes index 0, so a scan of two indexes reaches only the first hub. A
// zero or negative MaxScanDevice scans nothing, yet the summary line is still traced.
TEST(OpenMatchingDevices, CountsSlotsAndSummaryLine) {
    struct Case {
        const char* name;
        int hubs;
        int32_t maxScan;
        uint8_t count;
    } cases[] = {
        {"no interfaces", 0, 256, 0},
        {"scan of zero indexes", 2, 0, 0},
        {"negative scan", 2, -1, 0},
        {"two hubs", 2, 256, 2},
        {"scan ends before the second", 2, 2, 1},   // keyboard at index 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimSession f;
        f.hub.AddOtherInterface({});
        for (int i = 0; i < c.hubs; ++i) f.hub.AddDevice(Hub(Family::Default, HubMode::Application, 0x5150 + i));
        f.session.settings.MaxScanDevice = c.maxScan;
        OpenMatchingDevices(f.session, {0xFF83, 0x80}, ProductIdFilter::Applies);
        EXPECT_EQ(f.session.deviceTable.MatchedCount, c.count);
        EXPECT_EQ(f.trace().back(), "Find " + std::to_string(c.count) + " NUV SensorHub.");
        EXPECT_EQ(f.hub.OpenHandles(), c.count);
        EXPECT_EQ(f.hub.LiveInfoSets(), 0u);
        EXPECT_EQ(f.session.deviceTable.Handles[c.count], 0u);
    }
}

TEST(OpenMatchingDevices, HoldsDevicesInEnumerationOrderWithTheirTraceLines) {
    SimSession f;
    f.hub.AddDevice(Hub(Family::Default, HubMode::Application, 0x5150));
    f.hub.AddOtherInterface({0xFF83, 0x81});   // right usage page, other usage: no trace at all
    f.hub.AddDevice(Hub(Family::Default, HubMode::Application, 0x5151));
    OpenMatchingDevices(f.session, {0xFF83, 0x80}, ProductIdFilter::Applies);

    // Each interface with the wanted usage pair traces its usage page and usage, then its vendor,
    // product and revision.
    EXPECT_EQ(f.trace(), (Lines{"FF83 , 0080", "1EE9  5150  0100", "FF83 , 0080", "1EE9  5151  0100",
                                "Find 2 NUV SensorHub."}));
    ASSERT_EQ(f.session.deviceTable.MatchedCount, 2);
    HidAttributes second;
    ASSERT_TRUE(f.hub.hid().GetAttributes(f.session.deviceTable.Handles[1], second));
    EXPECT_EQ(second.productId, 0x5151);

    CloseAllDevices(f.session);
    EXPECT_EQ(f.hub.OpenHandles(), 0u);
    EXPECT_EQ(f.session.deviceTable.Handles[0], 0u);
    EXPECT_EQ(f.session.deviceTable.MatchedCount, 2);   // left alone
}

// An interface that fails to open or to give its capabilities leaves neither a handle nor
// preparsed data behind, and traces nothing. Only the good hub's two lines and the summary remain.
TEST(OpenMatchingDevices, InterfacesThatCannotBeOpenedOrDescribedDoNotMatch) {
    SimSession f;
    HubConfig unopenable = Hub();
    unopenable.openFails = true;
    HubConfig noCaps = Hub();
    noCaps.capsFail = true;
    f.hub.AddDevice(unopenable);
    f.hub.AddDevice(noCaps);
    f.hub.AddDevice(Hub());
    OpenMatchingDevices(f.session, {0xFF83, 0x80}, ProductIdFilter::Applies);
    EXPECT_EQ(f.session.deviceTable.MatchedCount, 1);
    EXPECT_EQ(f.hub.OpenHandles(), 1u);
    EXPECT_EQ(f.hub.LivePreparsedData(), 0u);
    EXPECT_EQ(f.trace().size(), 3u);
}

// The filter comes from the family table: the mode's search says whether it applies.
TEST(MatchHidDevice, MainTargetPidFiltersOnlyTheApplicationPairs) {
    struct Case {
        const char* name;
        Family family;
        HubMode mode;
        uint16_t productId;
        bool attributesFail;
        uint16_t usagePage, usage;
        bool match;
        Lines trace;
    } cases[] = {
        {"other product ID", Family::Default, HubMode::Application, 0x5151, false, 0xFF83, 0x80, false,
         {"FF83 , 0080", "1EE9  5151  0100"}},
        {"wanted product ID", Family::Default, HubMode::Application, 0x5150, false, 0xFF83, 0x80, true,
         {"FF83 , 0080", "1EE9  5150  0100", "Found the device with MainTargetPID"}},
        {"flash pair not filtered", Family::Default, HubMode::Flash, 0x51DB, false, 0xFF83, 0xDB, true,
         {"FF83 , 00DB", "1EE9  51DB  0100"}},
        {"FF85 filtered", Family::FF85, HubMode::Application, 0x5151, false, 0xFF85, 0x95, false,
         {"FF85 , 0095", "1EE9  5151  0100"}},
        {"FF89 filtered", Family::FF89, HubMode::Application, 0x5151, false, 0xFF89, 0x10, false,
         {"FF89 , 0010", "1EE9  5151  0100"}},
        {"FF52 application not filtered", Family::FF52, HubMode::Application, 0x5151, false, 0xFF52, 0x12, true,
         {"FF52 , 0012", "1EE9  5151  0100"}},
        {"attributes unreadable", Family::Default, HubMode::Application, 0x5150, true, 0xFF83, 0x80, false,
         {"FF83 , 0080"}},
    };
    // The product-ID filter applies to the application pairs of the default, FF85 and FF89
    // families, but not to FF52's application pair or to the shared flash pair. Only a filtered
    // match traces the MainTargetPID line, and unreadable attributes fail the match after the
    // usage line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimSession f;
        HubConfig config = Hub(c.family, c.mode, c.productId);
        config.attributesFail = c.attributesFail;
        f.hub.AddDevice(config);
        f.session.settings.MainTargetPID = 0x5150;
        std::string path;
        // The interface at index 0 is opened here by path, so MatchHidDevice is called directly on
        // a handle that the test closes itself.
        ASSERT_TRUE(GetHidInterfacePath(f.session, 0, path));
        const DeviceHandle handle = f.hub.hid().OpenDevice(path);
        const FamilyTraits& family = TraitsOfFamily(c.family);
        const ModeSearch& search = c.mode == HubMode::Application ? family.application : family.flash;
        EXPECT_EQ(MatchHidDevice(f.session, handle, {c.usagePage, c.usage}, search.filter), c.match);
        EXPECT_EQ(f.trace(), c.trace);
        f.hub.hid().CloseDevice(handle);
    }
}

// With 258 matching hubs and a scan wide enough for all of them, the table stops at 255. Slot 255
// stays zero, and every interface the table cannot hold is closed.
TEST(OpenMatchingDevices, NeverHoldsMoreThan255AndLeaksNoHandle) {
    SimSession f;
    for (int i = 0; i < 258; ++i) f.hub.AddDevice(Hub());
    f.session.settings.MaxScanDevice = 300;
    OpenMatchingDevices(f.session, {0xFF83, 0x80}, ProductIdFilter::Applies);
    EXPECT_EQ(f.session.deviceTable.MatchedCount, 255);
    EXPECT_EQ(f.session.deviceTable.Handles[255], 0u);
    EXPECT_EQ(f.hub.OpenHandles(), 255u);
    EXPECT_EQ(f.trace().back(), "Find 255 NUV SensorHub.");
    CloseAllDevices(f.session);
    EXPECT_EQ(f.hub.OpenHandles(), 0u);
}

// Rebuilding the interface set for each index costs one build per index scanned, 256 here, while
// one set per walk is built once. The traces and counts must be the same either way.
TEST(OpenMatchingDevices, OneInterfaceSetPerWalkGivesTheSameResult) {
    const InterfaceSetUse uses[] = {InterfaceSetUse::PerIndex, InterfaceSetUse::PerWalk};
    Lines traces[2];
    uint32_t builds[2] = {};
    for (int i = 0; i < 2; ++i) {
        SimSession f;
        f.hub.AddOtherInterface({});
        f.hub.AddDevice(Hub(Family::Default, HubMode::Application, 0x5150));
        f.hub.AddOtherInterface({0xFF83, 0x81});
        f.hub.AddDevice(Hub(Family::Default, HubMode::Application, 0x5151));
        OpenMatchingDevices(f.session, {0xFF83, 0x80}, ProductIdFilter::Applies, uses[i]);
        traces[i] = f.trace();
        builds[i] = f.hub.HidSetBuilds();
        EXPECT_EQ(f.hub.LiveInfoSets(), 0u);
        EXPECT_EQ(f.session.deviceTable.MatchedCount, 2);
    }
    EXPECT_EQ(traces[0], traces[1]);
    EXPECT_EQ(builds[0], 256u);
    EXPECT_EQ(builds[1], 1u);
}

// Each probe only reports whether its family's hub is present. FF85 in flash mode shows the shared
// flash pair and is not found. Ignore8910 hides an FF89 hub, though its two trace lines are still
// written. No probe leaves a handle open or a table entry.
TEST(FamilyProbes, FindTheirFamilyInEitherModeAndLeaveTheTableAlone) {
    struct Case {
        const char* name;
        Family family;
        HubMode mode;
        int32_t ignore8910;
        bool ff85, ff89, ff52;
    } cases[] = {
        {"FF85 application", Family::FF85, HubMode::Application, 0, true, false, false},
        {"FF85 flash is the shared flash pair", Family::FF85, HubMode::Flash, 0, false, false, false},
        {"FF89 application", Family::FF89, HubMode::Application, 0, false, true, false},
        {"FF89 flash", Family::FF89, HubMode::Flash, 0, false, true, false},
        {"FF89 ignored", Family::FF89, HubMode::Application, 1, false, false, false},
        {"FF52 application", Family::FF52, HubMode::Application, 0, false, false, true},
        {"FF52 flash", Family::FF52, HubMode::Flash, 0, false, false, true},
        {"default family", Family::Default, HubMode::Application, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimSession f;
        f.hub.AddOtherInterface({});
        f.hub.AddDevice(Hub(c.family, c.mode));
        f.session.settings.Ignore8910 = c.ignore8910;
        EXPECT_EQ(ProbeFamily(f.session, Family::FF85), c.ff85);
        EXPECT_EQ(ProbeFamily(f.session, Family::FF89), c.ff89);
        EXPECT_EQ(ProbeFamily(f.session, Family::FF52), c.ff52);
        EXPECT_EQ(f.hub.OpenHandles(), 0u);
        EXPECT_EQ(f.session.deviceTable.MatchedCount, 0);
        EXPECT_EQ(f.trace().size(), c.ff85 || c.ff89 || c.ff52 || c.ignore8910 ? 2u : 0u);
    }
}

// With a flash-mode FF52 hub enumerated first, the probe stops on it and never traces the
// application-mode hub behind it.
TEST(FamilyProbes, StopAtTheFirstMatchingInterface) {
    SimSession f;
    f.hub.AddDevice(Hub(Family::FF52, HubMode::Flash));
    f.hub.AddDevice(Hub(Family::FF52, HubMode::Application));
    EXPECT_TRUE(ProbeFamily(f.session, Family::FF52));
    EXPECT_EQ(f.trace(), (Lines{"FF52 , 00DB", "1EE9  5150  0100"}));
}

}  // namespace
}  // namespace nuv
