// Devices as they come: a node that udev gives the user a moment after it
// appeared is used without a word, a refusal that stays is told once after
// the grace, and a hub that vanishes while its node is being opened leaves
// failed transfers and nothing open behind, on either route.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "device/discovery.h"
#include "device/feature_transport.h"
#include "platform/linux/umockdev/linux_machine_fixture.h"

namespace nuv {
namespace {

using sim::HubConfig;
using testing::LinuxSession;
using testing::UmockdevMachine;
using Lines = std::vector<std::string>;

// Checks opening hubs whose nodes are not ready at once, on both routes the device code uses: each
// test builds a fresh LinuxSession per route and sets the emulated machine's node behaviour before
// AddHub. It then calls OpenMatchingDevices and checks the matched count, the ticks the virtual
// clock moved and the text written to stderr. The clock moves only when the program waits, so
// elapsed ticks measure the program's own retries. Every test uses the one hub that Hub() builds,
// with product ID 0x5150.
HubConfig Hub() {
    HubConfig config = sim::DefaultHubConfig(sim::Family::Default, sim::HubMode::Application);
    config.productId = 0x5150;
    return config;
}

// One way the device code reaches the hub; the sensor-hub layout sends it through usbfs instead of
// hidraw.
struct Route {
    const char* name;
    bool sensorHub;   // reached through usbfs; else through its hidraw node
};
// Each test loops over both entries, so every check must hold on both routes.
constexpr Route kRoutes[] = {{"hidraw", false}, {"usbfs", true}};

// True only when umockdev runs and the refusing file really refuses this user; the first two tests
// depend on a refused open.
bool UmockdevRefuses() { return testing::UmockdevUnavailableReason().empty() && testing::RefusingFileRefuses(); }

TEST(LinuxDeviceArrival, NodeTheRuleReachesAMomentLaterIsUsedWithoutAWord) {
    if (!UmockdevRefuses()) GTEST_SKIP() << "umockdev or a refusing file is not available";
    for (const Route& route : kRoutes) {
        SCOPED_TRACE(route.name);
        LinuxSession m;
        // Keyed by the index the next AddHub gives, so it is set before the hub is added.
        if (route.sensorHub) m.machine.SensorHubLayout(0);
        // Node 0 is refused for its first 300 ms, so the open has to retry past that.
        m.machine.NodesAccessibleAfter(0, 300);
        m.AddHub(Hub());
        const uint32_t start = m.clock.TickCount();
        OpenMatchingDevices(m.session, {0xFF83, 0x80}, ProductIdFilter::Applies);
        EXPECT_EQ(m.session.deviceTable.MatchedCount, 1);
        const uint32_t waited = m.clock.TickCount() - start;
        // At least 300 ms passed yet under 1000: the open waited out the refusal inside its grace.
        EXPECT_GE(waited, 300u);
        EXPECT_LT(waited, 1000u);
        // The refusal cleared, so nothing is told.
        EXPECT_EQ(m.system.stderrText, "");
        CloseAllDevices(m.session);
    }
}

TEST(LinuxDeviceArrival, RefusalThatStaysIsToldOnceWhenTheNodeIsNoLongerYoung) {
    if (!UmockdevRefuses()) GTEST_SKIP() << "umockdev or a refusing file is not available";
    for (const Route& route : kRoutes) {
        SCOPED_TRACE(route.name);
        LinuxSession m;
        if (route.sensorHub) m.machine.SensorHubLayout(0);
        // The node never becomes accessible.
        m.machine.NodesAccessibleAfter(0, UmockdevMachine::kNever);
        m.AddHub(Hub());
        uint32_t start = m.clock.TickCount();
        OpenMatchingDevices(m.session, {0xFF83, 0x80}, ProductIdFilter::Applies);
        EXPECT_EQ(m.session.deviceTable.MatchedCount, 0);
        // The node is young on the first call, so it is retried for at least 2000 ms before giving
        // up.
        EXPECT_GE(m.clock.TickCount() - start, 2000u) << "tried while young";
        start = m.clock.TickCount();
        OpenMatchingDevices(m.session, {0xFF83, 0x80}, ProductIdFilter::Applies);
        // The second call finds the node past its grace and gives up without waiting.
        EXPECT_EQ(m.clock.TickCount() - start, 0u) << "an old node's refusal is final at once";
        // The message names the usbfs node on the sensor-hub route, the hidraw node otherwise.
        const std::string node = route.sensorHub ? m.machine.HubUsbNode(0) : m.machine.HubNode(0);
        const std::string& told = m.system.stderrText;
        EXPECT_NE(told.find(node), std::string::npos) << told;
        // One newline across both calls: the refusal is told only once.
        EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    }
}

TEST(LinuxDeviceArrival, HubVanishingWhileItsNodeOpensLeavesNothingBehind) {
    // Needs only umockdev; no refusal is involved here.
    if (const std::string reason = testing::UmockdevUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
    for (const Route& route : kRoutes) {
        SCOPED_TRACE(route.name);
        LinuxSession m;
        if (route.sensorHub) m.machine.SensorHubLayout(0);
        m.AddHub(Hub());
        // Hub 0's node opens, but the hub disappears as it does.
        m.machine.VanishOnNextOpen(0);
        OpenMatchingDevices(m.session, {0xFF83, 0x80}, ProductIdFilter::Applies);
        // The handle is the node that opened; its device is gone.
        ASSERT_EQ(m.session.deviceTable.MatchedCount, 1);
        uint8_t payload[4] = {};
        m.trace().clear();
        EXPECT_FALSE(FeatureTransport(m.session, m.session.deviceTable.Handles[0], false, 0x5A, payload, 4));
        // Ten failed attempts, each tracing the number the services test uses for an unplugged
        // hub.
        EXPECT_EQ(m.trace(), Lines(10, "failed HidD_GetFeature - 1167"));
        CloseAllDevices(m.session);
        // Closing releases the handle of the vanished device too.
        EXPECT_EQ(m.hid.OpenHandles(), 0u);
        m.Pass(1);
        OpenMatchingDevices(m.session, {0xFF83, 0x80}, ProductIdFilter::Applies);
        // The hub is gone, so nothing matches, and a vanished hub is not a refusal, so stderr
        // stays empty.
        EXPECT_EQ(m.session.deviceTable.MatchedCount, 0);
        EXPECT_EQ(m.system.stderrText, "");
    }
}

}  // namespace
}  // namespace nuv
