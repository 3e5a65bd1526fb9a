// The real Linux device services under the program's device code: discovery,
// transfers, failure numbers, removal and rescan, on an emulated machine.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "device/device_maintenance.h"
#include "device/discovery.h"
#include "device/feature_transport.h"
#include "platform/linux/umockdev/linux_machine_fixture.h"
#include "protocol/device_modes.h"

namespace nuv {
namespace {

using sim::HubConfig;
using sim::HubMode;
using testing::LinuxSession;
using Lines = std::vector<std::string>;
using LinuxDeviceServices = testing::UmockdevTest<LinuxSession>;

// Exercises discovery, feature transfers, the error numbers failures are traced with, removal
// through the USB `authorized` attribute, rescan, and recovery of devices an earlier run left off,
// on the emulated machine. Most tests use the UmockdevTest fixture, which skips with umockdev's
// reason or gives a fresh LinuxSession in m; the LinuxDeviceTree tests build their own session.
// Results are read from three places: the diagnostic trace, the operator messages and the stderr
// text. kHandshake is the 15-byte payload one test sends and expects back unchanged.
const uint8_t kHandshake[15] = {'V', 'a', 'n', 'd', 'r', 'e', 'l', ' ', 'C', 'o', ' ', 'L', 't', 'd', 0};

HubConfig Hub(uint16_t productId, HubMode mode = HubMode::Application) {
    HubConfig config = sim::DefaultHubConfig(sim::Family::Default, mode);
    config.productId = productId;
    return config;
}

// The operator message RemoveMatchingDevices gives for each device it finds under the entry.
std::string FoundLine(const std::string& entry) {
    return "Found! [" + entry + "] ,and remove it form Device Manager.\n";
}

TEST_F(LinuxDeviceServices, FindsHubsByUsagePairInEnumerationOrder) {
    m->AddHub(Hub(0x5150));
    m->machine.AddOtherDevice({});                 // a keyboard
    m->machine.AddOtherDevice({0xFF83, 0x81});     // right usage page, other usage
    m->AddHub(Hub(0x5151));
    OpenMatchingDevices(m->session, {0xFF83, 0x80}, ProductIdFilter::Applies);
    EXPECT_EQ(m->session.deviceTable.MatchedCount, 2);
    // Each match traces its usage pair, then vendor, product and revision in hex, and the count
    // ends the list; the two other devices are skipped.
    EXPECT_EQ(m->trace(), (Lines{"FF83 , 0080", "1EE9  5150  0100", "FF83 , 0080", "1EE9  5151  0100",
                                 "Find 2 NUV SensorHub."}));
    // Each matched hub keeps an open handle until CloseAllDevices.
    EXPECT_EQ(m->hid.OpenHandles(), 2u);
    CloseAllDevices(m->session);
    EXPECT_EQ(m->hid.OpenHandles(), 0u);
}

TEST_F(LinuxDeviceServices, PathsAndPairsAsWindowsListsTheInterfaces) {
    // Node 0 gets a sensor collection ahead of the hub's, so its interface is listed as two
    // collection paths.
    m->machine.LeadWithSensorCollection(0);
    m->AddHub(Hub(0x5150));
    m->AddHub(Hub(0x5151, HubMode::Flash));
    std::vector<std::string> paths;
    // The callback returns true to keep walking.
    WalkHidInterfaces(m->session, InterfaceSetUse::PerWalk, [&](int32_t, const std::string& path) {
        paths.push_back(path);
        return true;
    });
    // The first node carries a sensor collection before the hub's own.
    EXPECT_EQ(paths, (Lines{"/dev/hidraw0#col01", "/dev/hidraw0#col02", "/dev/hidraw1"}));

    struct Case {
        wire::UsagePair pair;
        ProductIdFilter filter;
        int32_t targetPid;
        uint8_t matched;
    } cases[] = {
        {{0xFF83, 0x80}, ProductIdFilter::Applies, 0, 1},        // found as the node's second collection
        {{0xFF83, 0x80}, ProductIdFilter::Applies, 0x5150, 1},
        {{0xFF83, 0x80}, ProductIdFilter::Applies, 0x5999, 0},   // the product-ID filter
        {{0xFF83, 0xDB}, ProductIdFilter::None, 0x5999, 1},      // flash mode passes it
        {{0x0020, 0x01}, ProductIdFilter::None, 0, 1},
    };
    // Closing before each case keeps matches from earlier cases out of the count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pair.usage);
        // With Applies, a target of 0 still matched, 0x5150 matches the hub and 0x5999 excludes
        // it; flash mode and the sensor usage pass with None.
        m->session.settings.MainTargetPID = c.targetPid;
        CloseAllDevices(m->session);
        OpenMatchingDevices(m->session, c.pair, c.filter);
        EXPECT_EQ(m->session.deviceTable.MatchedCount, c.matched);
    }
}

TEST_F(LinuxDeviceServices, CarriesFeatureReportsToTheFirmwareBothWays) {
    m->AddHub(Hub(0x5150));
    // Opens the hub and completes the handshake; the handle is used only if that reached
    // Application.
    ConnectApplicationMode(m->session);
    ASSERT_EQ(m->session.connectionState, ConnectionState::Application);
    const DeviceHandle handle = m->session.deviceTable.Handles[0];
    uint8_t handshake[15];
    // Copied so kHandshake stays the reference for the comparison.
    std::copy(std::begin(kHandshake), std::end(kHandshake), handshake);
    ASSERT_TRUE(FeatureTransport(m->session, handle, true, 0x5A, handshake, 15));
    std::array<uint8_t, 15> answer{};
    // Report 0x5A read back after being set must return the bytes sent.
    ASSERT_TRUE(FeatureTransport(m->session, handle, false, 0x5A, answer.data(), 15));
    EXPECT_EQ(std::vector<uint8_t>(answer.begin(), answer.end()),
              std::vector<uint8_t>(std::begin(kHandshake), std::end(kHandshake)));
}

// Each system error reaches the trace as the Windows number the callers know.
TEST_F(LinuxDeviceServices, FailedTransfersTraceTheWindowsNumbers) {
    HubConfig stalling = Hub(0x5150);
    // The fault burst starts at transfer 1 and lasts 100, longer than every retry, so each attempt
    // stalls.
    stalling.faults.failBurstAt = 1;
    stalling.faults.failBurstLength = 100;
    m->AddHub(stalling);
    m->AddHub(Hub(0x5151));
    OpenMatchingDevices(m->session, {0xFF83, 0x80}, ProductIdFilter::Applies);
    ASSERT_EQ(m->session.deviceTable.MatchedCount, 2);
    // Pass lets the machine catch up with the unplug before any transfer.
    m->hub.device(1).Unplug();
    m->Pass(1);
    struct Case {
        DeviceHandle handle;
        bool send;
        std::string line;
    } cases[] = {
        {m->session.deviceTable.Handles[0], true, "failed HidD_SetFeature - 31"},      // the device stalls
        {m->session.deviceTable.Handles[1], false, "failed HidD_GetFeature - 1167"},   // unplugged
        {0, true, "failed HidD_SetFeature - 6"},                                       // no handle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        m->trace().clear();
        uint8_t payload[4] = {};
        EXPECT_FALSE(FeatureTransport(m->session, c.handle, c.send, 0x5A, payload, 4));
        // The transport tries ten times and traces every failure with the same number.
        EXPECT_EQ(m->trace(), Lines(10, c.line));
    }
}

TEST_F(LinuxDeviceServices, RefusedNodeIsNamedOnceWithTheMissingPermission) {
    if (!testing::RefusingFileRefuses()) GTEST_SKIP() << "this user is not refused the refusing file";
    HubConfig refusing = Hub(0x5150);
    // Opening this hub's node is refused.
    refusing.openFails = true;
    m->AddHub(refusing);
    m->machine.AddOtherDevice({0x0001, 0x06, 0x045E, 0x07A5, 0x0100, true});   // a keyboard: not worth a word
    // A direct open yields handle 0 and last error 5, the number for a refused open.
    EXPECT_EQ(m->hid.OpenDevice("/dev/hidraw0"), 0u);
    EXPECT_EQ(m->hid.GetLastError(), 5u);
    OpenMatchingDevices(m->session, {0xFF83, 0x80}, ProductIdFilter::Applies);
    // Two discovery calls, yet the expected stderr holds one line and nothing about the keyboard.
    OpenMatchingDevices(m->session, {0xFF83, 0x80}, ProductIdFilter::Applies);
    EXPECT_EQ(m->session.deviceTable.MatchedCount, 0);
    EXPECT_EQ(m->system.stderrText,
              "Access to /dev/hidraw0 refused: read and write permission is missing. Install the udev rule "
              "udev/70-nuvdrav-sensorhub.rules (see README): it gives the sensor hub's device files to the "
              "desktop's user and to the group 'nuvdrav', its `authorized` attribute to the group; or run as "
              "root.\n");
}

TEST_F(LinuxDeviceServices, RemovalDeauthorisesTheUsbDeviceAndTheRescanBringsItBack) {
    // Two hubs share 0x5150, so the entry matches both; the third differs.
    m->AddHub(Hub(0x5150));
    m->AddHub(Hub(0x5150));
    m->AddHub(Hub(0x5160));
    OpenMatchingDevices(m->session, {0xFF83, 0x80}, ProductIdFilter::Applies);
    const DeviceHandle old = m->session.deviceTable.Handles[0];

    RemoveMatchingDevices(m->session, "USB\\VID_1EE9&PID_5150");
    EXPECT_EQ(m->messages(), Lines(2, FoundLine("USB\\VID_1EE9&PID_5150")));
    // Writing "0" to `authorized` switches a USB device off; the 0x5160 hub keeps "1".
    EXPECT_EQ(m->machine.Authorized(0), "0");
    EXPECT_EQ(m->machine.Authorized(1), "0");
    EXPECT_EQ(m->machine.Authorized(2), "1");
    // Listed while they are off, for the next run should this one be killed.
    EXPECT_EQ(m->state.Read("switched-off-devices"),
              m->machine.HubUsbSyspath(0) + "\n" + m->machine.HubUsbSyspath(1) + "\n");
    m->Pass(1);
    uint8_t payload[4] = {};
    m->trace().clear();
    EXPECT_FALSE(FeatureTransport(m->session, old, false, 0x5A, payload, 4));
    // The old handle now fails with the gone-device number; only the first traced line is checked.
    EXPECT_EQ(m->trace().front(), "failed HidD_GetFeature - 1167");
    CloseAllDevices(m->session);
    OpenMatchingDevices(m->session, {0xFF83, 0x80}, ProductIdFilter::Applies);
    // Only the 0x5160 hub is still present.
    EXPECT_EQ(m->session.deviceTable.MatchedCount, 1);
    // A removed device is not present any more: nothing left to remove.
    m->messages().clear();
    RemoveMatchingDevices(m->session, "USB\\VID_1EE9&PID_5150");
    EXPECT_TRUE(m->messages().empty());

    // The rescan writes "1" back, empties the removed list and deletes the record.
    RescanDeviceTree(m->session);
    EXPECT_EQ(m->messages(), Lines{"Rescan Device Manager!"});
    EXPECT_EQ(m->machine.Authorized(0), "1");
    EXPECT_TRUE(m->deviceTree.removed().empty());
    EXPECT_FALSE(m->state.Exists("switched-off-devices"));
    m->Pass(1);
    CloseAllDevices(m->session);
    OpenMatchingDevices(m->session, {0xFF83, 0x80}, ProductIdFilter::Applies);
    // After a moment all three hubs are back.
    EXPECT_EQ(m->session.deviceTable.MatchedCount, 3);
}

// An internal hub cannot be plugged in again: what a killed run left off,
// the next run switches on again, and what cannot be listed is not switched off.
TEST_F(LinuxDeviceServices, DevicesAKilledRunLeftOffAreSwitchedOnByTheNext) {
    m->AddHub(Hub(0x5150));
    m->AddHub(Hub(0x5160));
    const std::string left = m->machine.HubUsbSyspath(1);
    // Switches hub 1 off by hand as a killed run would have left it; Sync makes the machine see
    // the write.
    std::ofstream(left + "/authorized") << "0";
    m->machine.Sync();
    ASSERT_EQ(m->machine.Authorized(1), "0");
    // The record such a run would have left.
    m->state.Write("switched-off-devices", left + "\n");

    // Reads the record, writes "1" to each listed device, tells stderr and deletes the record.
    m->deviceTree.AuthorizeLeftByEarlierRun();
    EXPECT_EQ(m->machine.Authorized(1), "1");
    EXPECT_EQ(m->system.stderrText, "Switching on again the USB device " + left + ", which an earlier run left off.\n");
    EXPECT_FALSE(m->state.Exists("switched-off-devices"));
}

TEST(LinuxDeviceTree, NoDeviceIsSwitchedOffThatCannotBeListed) {
    if (const std::string reason = testing::UmockdevUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
    LinuxSession f;
    f.AddHub(Hub(0x5150));
    // The list cannot be written, so removal stops before switching anything off.
    f.state.MakeFolder("switched-off-devices");   // a folder where the list goes: it cannot be written
    RemoveMatchingDevices(f.session, "USB\\VID_1EE9&PID_5150");
    EXPECT_EQ(f.machine.Authorized(0), "1");
    EXPECT_EQ(f.messages(), (Lines{FoundLine("USB\\VID_1EE9&PID_5150"), "Error! CallClassInstaller(REMOVE)"}));
    EXPECT_NE(f.system.stderrText.find("Cannot write " + f.state.Path("switched-off-devices") + " - "),
              std::string::npos);
}

TEST(LinuxDeviceTree, RevisionFromTheHardwareIdsWithAndWithoutTheUdevDatabase) {
    if (const std::string reason = testing::UmockdevUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
    // The revision must come out the same with and without the udev database.
    for (const bool database : {true, false}) {
        SCOPED_TRACE(database);
        LinuxSession f;
        if (!database) f.machine.WithoutUdevDatabase();
        HubConfig board = Hub(0x5150);
        board.revision = 0x0200;
        f.AddHub(board);
        EXPECT_EQ(FindDeviceRevision(f.session, "USB\\VID_1EE9&PID_5150"), 0x200);
        // An entry carrying a revision or written in lower case finds nothing and gives 0.
        EXPECT_EQ(FindDeviceRevision(f.session, "USB\\VID_1EE9&PID_5150&REV_0200"), 0);
        EXPECT_EQ(FindDeviceRevision(f.session, "usb\\vid_1ee9&pid_5150"), 0);
    }
}

TEST_F(LinuxDeviceServices, RefusedRemovalIsReportedAndNamesTheAttribute) {
    if (!testing::RefusingFileRefuses()) GTEST_SKIP() << "this user is not refused the refusing file";
    m->AddHub(Hub(0x5150));
    // Writes to hub 0's `authorized` attribute are refused.
    m->machine.RefuseAuthorizedWrites(0);
    RemoveMatchingDevices(m->session, "USB\\VID_1EE9&PID_5150");
    EXPECT_EQ(m->messages(), (Lines{FoundLine("USB\\VID_1EE9&PID_5150"), "Error! CallClassInstaller(REMOVE)"}));
    EXPECT_NE(m->system.stderrText.find("Access to /sys/devices/1-1/authorized refused: write permission"),
              std::string::npos);
    // A failed write leaves nothing recorded as removed.
    EXPECT_TRUE(m->deviceTree.removed().empty());
}

}  // namespace
}  // namespace nuv
