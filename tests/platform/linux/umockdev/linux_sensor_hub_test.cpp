// A tablet's sensor hub: its application interface carries the sensor
// collections beside the vendor's, and hid-sensor-hub starts it without a
// hidraw node. The device code reaches it through usbfs past the driver,
// takes the interface only while it holds the device, and gives it back.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/discovery.h"
#include "device/feature_transport.h"
#include "platform/native_host.h"
#include "platform/linux/umockdev/linux_machine_fixture.h"
#include "protocol/device_modes.h"

namespace nuv {
namespace {

using sim::HubConfig;
using sim::HubMode;
using testing::LinuxSession;
using testing::UmockdevMachine;
using Lines = std::vector<std::string>;
using LinuxSensorHub = testing::UmockdevTest<LinuxSession>;

HubConfig Hub(HubMode mode = HubMode::Application) {
    HubConfig config = sim::DefaultHubConfig(sim::Family::Default, mode);
    config.productId = 0x5150;
    return config;
}

std::vector<std::string> Paths(LinuxSession& m) {
    std::vector<std::string> paths;
    WalkHidInterfaces(m.session, InterfaceSetUse::PerWalk, [&](int32_t, const std::string& path) {
        paths.push_back(path);
        return true;
    });
    return paths;
}

// Ten failed attempts with one number.
Lines Failed(bool send, uint32_t number) {
    return Lines(10, std::string(send ? "failed HidD_SetFeature - " : "failed HidD_GetFeature - ") +
                         std::to_string(number));
}

TEST_F(LinuxSensorHub, ListsTheTopLevelCollectionsOfTheInterfaceWithoutAHidrawNode) {
    m->machine.SensorHubLayout(0);
    m->AddHub(Hub());
    m->machine.SensorHubLayout(1);
    m->AddHub(Hub(HubMode::Flash));   // its flash mode is a plain interface with a node
    const std::string usb = m->machine.HubUsbNode(0);
    // The physical collections inside the sensor collection are not listed.
    EXPECT_EQ(Paths(*m), (Lines{usb + ":1.0#col01", usb + ":1.0#col02", "/dev/hidraw1"}));
    struct Case {
        wire::UsagePair pair;
        uint8_t matched;
    } cases[] = {{{0xFF83, 0x80}, 1}, {{0x0020, 0x01}, 1}, {{0x0020, 0x73}, 0}, {{0xFF83, 0xDB}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pair.usage);
        CloseAllDevices(m->session);
        OpenMatchingDevices(m->session, c.pair, ProductIdFilter::None);   // no MAINTARGETPID here
        EXPECT_EQ(m->session.deviceTable.MatchedCount, c.matched);
    }
    CloseAllDevices(m->session);
    EXPECT_EQ(m->machine.Detaches(0), 0) << "listing and matching leave the driver alone";
}

TEST_F(LinuxSensorHub, TakesTheInterfaceFromItsDriverWhileHeldAndGivesItBack) {
    m->machine.SensorHubLayout(0);
    m->AddHub(Hub());
    ConnectApplicationMode(m->session);
    ASSERT_EQ(m->session.connectionState, ConnectionState::Application);
    EXPECT_GT(m->machine.UsbfsReports(0), 0) << "the handshake went through usbfs";
    m->Pass(1);
    EXPECT_FALSE(m->machine.DriverBound(0));
    EXPECT_EQ(m->machine.Detaches(0), 1);

    // Disconnecting closes the handles: the driver has the interface again.
    (void)ConnectDevice(m->session, DeviceMode::Disconnect);
    m->Pass(1);
    EXPECT_TRUE(m->machine.DriverBound(0));
    EXPECT_EQ(m->hid.OpenHandles(), 0u);

    // The hook for the exit paths gives it back as well.
    ConnectApplicationMode(m->session);
    m->Pass(1);
    ASSERT_FALSE(m->machine.DriverBound(0));
    m->hid.CloseAll();
    m->Pass(1);
    EXPECT_TRUE(m->machine.DriverBound(0));
    EXPECT_EQ(m->machine.Detaches(0), 2);
}

TEST_F(LinuxSensorHub, AnInterfaceNoDriverHoldsIsReadFromTheDeviceAndLeftAsFound) {
    m->machine.SensorHubLayout(0);
    m->machine.WithoutDriver(0);
    m->AddHub(Hub());
    ConnectApplicationMode(m->session);
    ASSERT_EQ(m->session.connectionState, ConnectionState::Application);
    (void)ConnectDevice(m->session, DeviceMode::Disconnect);
    m->Pass(1);
    EXPECT_EQ(m->machine.Detaches(0), 0);
    EXPECT_FALSE(m->machine.DriverBound(0));
}

// The native host's hook for exit paths that skip its end.
TEST_F(LinuxSensorHub, TheHostGivesTheInterfaceBackOnRequest) {
    m->machine.SensorHubLayout(0);
    m->AddHub(Hub());
    const std::unique_ptr<NativeHost> native = MakeNativeHost({}, std::nullopt);
    HidServices& hid = native->host().devices.hid;
    const std::string path = m->machine.HubUsbNode(0) + ":1.0#col02";
    const DeviceHandle handle = hid.OpenDevice(path);
    ASSERT_NE(handle, 0u);
    uint8_t report[64] = {0x5A};
    ASSERT_TRUE(hid.GetFeature(handle, report, sizeof report));
    m->Pass(1);
    ASSERT_FALSE(m->machine.DriverBound(0));
    native->ReleaseDevices();
    native->ReleaseDevices();
    m->Pass(1);
    EXPECT_TRUE(m->machine.DriverBound(0));
    EXPECT_EQ(m->machine.Detaches(0), 1);
}

// What stands in the way is told once on standard error, naming the driver;
// the callers see the interface missing or the transfers failing.
TEST_F(LinuxSensorHub, UnreachableHubIsToldWithItsDriverAndWhatIsMissing) {
    m->machine.SensorHubLayout(0);
    m->machine.DriverKeepsInterface(0);
    m->AddHub(Hub());
    OpenMatchingDevices(m->session, {0xFF83, 0x80}, ProductIdFilter::Applies);
    ASSERT_EQ(m->session.deviceTable.MatchedCount, 1);
    uint8_t payload[4] = {};
    m->trace().clear();
    EXPECT_FALSE(FeatureTransport(m->session, m->session.deviceTable.Handles[0], true, 0x5A, payload, 4));
    EXPECT_EQ(m->trace(), Failed(true, 31));
    const std::string usb = m->machine.HubUsbNode(0);
    EXPECT_EQ(m->system.stderrText, "The sensor hub on " + usb + " (USB interface 0) is held by the kernel driver "
                                    "hid-sensor-hub (through usbhid), which gives it no hidraw node, and cannot be "
                                    "reached past the driver: the interface could not be taken from the driver "
                                    "(Other error).\n");
    EXPECT_TRUE(m->machine.DriverBound(0));
}

TEST(LinuxSensorHubAccess, NoRightsOnTheUsbNodeIsToldWithTheDriver) {
    if (const std::string reason = testing::UmockdevUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
    if (!testing::RefusingFileRefuses()) GTEST_SKIP() << "this user is not refused the refusing file";
    LinuxSession m;
    m.machine.SensorHubLayout(0);
    m.machine.NodesAccessibleAfter(0, UmockdevMachine::kNever);
    m.AddHub(Hub());
    OpenMatchingDevices(m.session, {0xFF83, 0x80}, ProductIdFilter::Applies);
    OpenMatchingDevices(m.session, {0xFF83, 0x80}, ProductIdFilter::Applies);
    EXPECT_EQ(m.session.deviceTable.MatchedCount, 0);
    const std::string usb = m.machine.HubUsbNode(0);
    EXPECT_EQ(m.system.stderrText, "The sensor hub on " + usb + " (USB interface 0) is held by the kernel driver "
                                   "hid-sensor-hub (through usbhid), which gives it no hidraw node, and cannot be "
                                   "reached past the driver: read and write permission on " + usb + " is missing. "
                                   "Install the udev rule udev/70-nuvdrav-sensorhub.rules (see README): it gives the "
                                   "sensor hub's device files to the desktop's user and to the group 'nuvdrav', its "
                                   "`authorized` attribute to the group; or run as root.\n");
}

}  // namespace
}  // namespace nuv
