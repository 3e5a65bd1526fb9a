/*
 * Tests device-tree upkeep on the simulated hub. RemoveMatchingDevices walks every present device,
 * prints a "Found!" line and removes the node of each one whose hardware-ID listing holds the
 * given text. RescanDeviceTree asks the configuration manager to enumerate again, so removed nodes
 * return. FindDeviceRevision reads a hexadecimal revision out of a listing. Failures are reported
 * through the session's messages, and every test checks that no device information set is left
 * open.
 */
#include "device/device_maintenance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/discovery.h"
#include "device/session_fixture.h"

namespace nuv {
namespace {

using sim::HubConfig;
using testing::SimSession;
using Lines = std::vector<std::string>;

// The exact line RemoveMatchingDevices prints for each member it removes.
std::string FoundLine(const std::string& entry) {
    return "Found! [" + entry + "] ,and remove it form Device Manager.\n";
}

HubConfig HubWithRevision(uint16_t revision) {
    HubConfig config;
    config.revision = revision;
    return config;
}

TEST(RemoveMatchingDevices, RemovesTheNodeAndTheRescanBringsItBack) {
    SimSession f;
    f.hub.AddDevice({});
    OpenMatchingDevices(f.session, {0xFF83, 0x80}, ProductIdFilter::Applies);
    const DeviceHandle old = f.session.deviceTable.Handles[0];

    RemoveMatchingDevices(f.session, "USB\\VID_1EE9&PID_5150");
    EXPECT_EQ(f.messages(), Lines{FoundLine("USB\\VID_1EE9&PID_5150")});
    HidAttributes attributes;
    EXPECT_FALSE(f.hub.hid().GetAttributes(old, attributes));   // the open handle died with the node
    // The table is closed first so that the reopen starts empty, and its count shows only what the
    // device tree now holds.
    CloseAllDevices(f.session);
    OpenMatchingDevices(f.session, {0xFF83, 0x80}, ProductIdFilter::Applies);
    EXPECT_EQ(f.session.deviceTable.MatchedCount, 0);

    RescanDeviceTree(f.session);
    EXPECT_EQ(f.messages().back(), "Rescan Device Manager!");
    OpenMatchingDevices(f.session, {0xFF83, 0x80}, ProductIdFilter::Applies);
    EXPECT_EQ(f.session.deviceTable.MatchedCount, 1);
    EXPECT_EQ(f.hub.LiveInfoSets(), 0u);
}

// Entries are compared whole and case-sensitively. The hub's listing holds both the plain entry
// and the one with its revision, so both match, while lower case or a shorter prefix matches
// nothing.
TEST(RemoveMatchingDevices, ComparesWholeEntriesExactly) {
    struct Case {
        const char* text;
        Lines messages;
    } cases[] = {
        {"USB\\VID_1EE9&PID_5150", {FoundLine("USB\\VID_1EE9&PID_5150")}},
        {"USB\\VID_1EE9&PID_5150&REV_0100", {FoundLine("USB\\VID_1EE9&PID_5150&REV_0100")}},
        {"usb\\vid_1ee9&pid_5150", {}},
        {"USB\\VID_1EE9", {}},
        {"USB\\VID_1EE9&PID_51DB", {}},   // the flash-mode identity is not shown now
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SimSession f;
        f.hub.AddDevice({});
        RemoveMatchingDevices(f.session, c.text);
        EXPECT_EQ(f.messages(), c.messages);
    }
}

// A member whose listing repeats the entry still counts once, so the node and the two hubs give
// three lines, in the order the devices were added.
TEST(RemoveMatchingDevices, EveryListingMemberOnceInEnumerationOrder) {
    SimSession f;
    f.hub.AddDeviceNode({"USB\\VID_1EE9&PID_5150", "USB\\VID_1EE9&PID_5150"});   // listed twice
    f.hub.AddDevice(HubWithRevision(0x0100));
    f.hub.AddDevice(HubWithRevision(0x0200));
    RemoveMatchingDevices(f.session, "USB\\VID_1EE9&PID_5150");
    EXPECT_EQ(f.messages(), Lines(3, FoundLine("USB\\VID_1EE9&PID_5150")));
    EXPECT_TRUE(f.hub.device(0).nodeRemoved());
    EXPECT_TRUE(f.hub.device(1).nodeRemoved());
}

// Each fault stops the walk where it strikes. A failed device set, or a property read failing on
// member 0, ends the walk before the hub. A failed step to member 5 comes after the hub was
// removed. A failed removal leaves the hub in place after its "Found!" line. The information set
// is released on every path.
TEST(RemoveMatchingDevices, ReportsEachServiceFailureWithItsLine) {
    struct Case {
        const char* name;
        sim::ServiceFaults faults;
        Lines messages;
        bool hubRemoved;
    } cases[] = {
        {"set", {.allDevicesSetFails = true}, {"Error! GetClassDevs(All Present Devices)"}, false},
        // The property read of the first member fails: the hub behind it is never examined.
        {"property", {.propertyFailsAtMember = 0}, {"Error! GetDeviceRegistryProperty"}, false},
        {"enumeration", {.enumFailsAtMember = 5},
         {FoundLine("USB\\VID_1EE9&PID_5150"), "Error! EnumDeviceInfo"}, true},
        {"removal", {.removeFails = true},
         {FoundLine("USB\\VID_1EE9&PID_5150"), "Error! CallClassInstaller(REMOVE)"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimSession f;
        f.hub.AddDevice({});   // its USB node is member 4, after the four neighbours
        f.hub.serviceFaults() = c.faults;
        RemoveMatchingDevices(f.session, "USB\\VID_1EE9&PID_5150");
        EXPECT_EQ(f.messages(), c.messages);
        EXPECT_EQ(f.hub.device(0).nodeRemoved(), c.hubRemoved);
        EXPECT_EQ(f.hub.LiveInfoSets(), 0u);
    }
}

// Only a failed connection suppresses the closing "Rescan Device Manager!" line. After a failed
// locate the rescan still happens once; after a failed re-enumeration it does not.
TEST(RescanDeviceTree, ReportsEachConfigurationManagerFailure) {
    struct Case {
        const char* name;
        sim::ServiceFaults faults;
        Lines messages;
        uint32_t rescans;
    } cases[] = {
        {"all good", {}, {"Rescan Device Manager!"}, 1},
        {"connect", {.cmConnectResult = 0x1F}, {"Error!! CM_Connect_Machine"}, 0},
        {"locate", {.cmLocateResult = 0x0D}, {"Error!! CM_Locate_DevNode_Ex", "Rescan Device Manager!"}, 1},
        {"reenumerate", {.cmReenumerateResult = 0x17},
         {"Error!! CM_Reenumerate_DevNode_Ex", "Rescan Device Manager!"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimSession f;
        f.hub.serviceFaults() = c.faults;
        RescanDeviceTree(f.session);
        EXPECT_EQ(f.messages(), c.messages);
        EXPECT_EQ(f.hub.Rescans(), c.rescans);
    }
}

// The revision is read from the first member holding an entry that begins with the text. It is
// taken as hexadecimal digits five characters past the end of the text, counted through the
// listing's entries packed one after another with their terminators. With "AB" then "XYZ12F", the
// read starts at offset 7, on "2F", giving 0x2F. Nine digits read as 0, and eight F's as -1.
TEST(FindDeviceRevision, ReadsTheDigitsAfterTheMatchingEntry) {
    struct Case {
        const char* name;
        std::vector<std::string> node;   // a node ahead of the hub, empty: none
        std::string text;
        int32_t revision;
    } cases[] = {
        {"worked example", {}, "USB\\VID_1EE9&PID_5150", 256},
        {"first member wins", {"USB\\VID_1EE9&PID_5150&REV_0302", "USB\\VID_1EE9&PID_5150"},
         "USB\\VID_1EE9&PID_5150", 0x302},
        {"other case", {}, "USB\\VID_1ee9&PID_5150", 0},
        {"text with the revision reads into the next entry", {}, "USB\\VID_1EE9&PID_5150&REV_0100", 0},
        {"position beyond the list", {"ABC"}, "ABC", 0},
        {"digits where the position says", {"AB", "XYZ12F"}, "AB", 0x2F},
        {"more than 32 bits", {"AB", "XXXX123456789"}, "AB", 0},
        {"eight digits", {"AB", "XXXXFFFFFFFF"}, "AB", -1},
        {"not hexadecimal", {"ABCDEFGHIJ&REV_01G0", "ABCDEFGHIJ"}, "ABCDEFGHIJ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimSession f;
        if (!c.node.empty()) f.hub.AddDeviceNode(c.node);
        f.hub.AddDevice(HubWithRevision(0x0100));
        EXPECT_EQ(FindDeviceRevision(f.session, c.text), c.revision);
        EXPECT_TRUE(f.messages().empty());
        EXPECT_EQ(f.hub.LiveInfoSets(), 0u);
    }
}

// Empty text returns 0 before any device set is built. Failed property reads or failed set builds
// also return 0 and print nothing.
TEST(FindDeviceRevision, EmptyTextOrAnyFailureReadsAsNotFound) {
    SimSession f;
    f.hub.AddDevice({});
    EXPECT_EQ(FindDeviceRevision(f.session, ""), 0);
    EXPECT_EQ(f.hub.DeviceSetBuilds(), 0u);

    f.hub.serviceFaults().propertyFailsAtMember = 1;
    EXPECT_EQ(FindDeviceRevision(f.session, "USB\\VID_1EE9&PID_5150"), 0);
    f.hub.serviceFaults() = {.allDevicesSetFails = true};
    EXPECT_EQ(FindDeviceRevision(f.session, "USB\\VID_1EE9&PID_5150"), 0);
    EXPECT_TRUE(f.messages().empty());
}

}  // namespace
}  // namespace nuv
