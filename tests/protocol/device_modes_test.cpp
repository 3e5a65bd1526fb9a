/*
 * Exercises mode search and the handshake on a ProtocolRig. ConnectDevice is called with a
 * numbered DeviceMode, and the outcome is judged through the returned ConnectOutcome, the
 * session's connection state and device table, the hub's open handles, the rig's trace lines and
 * the rig clock. DeviceHandshake is also called directly, after a connect, with the traffic
 * cleared. The last test pairs FamilyOf, which picks one family from probe results, with
 * ConnectApplicationMode and ConnectFlashMode to show which mode numbers each family searches.
 */
#include "protocol/device_modes.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "protocol/application_requests.h"
#include "protocol/family_probes.h"
#include "protocol/protocol_rig.h"

namespace nuv {
namespace {

using sim::Family;
using sim::HubMode;
using testing::ProtocolRig;

// One mode search: the numeric mode passed in, which hub is attached and with what mode and flash
// usage, and the expected search count, end state, VariantDD flag and clock.
struct SearchCase {
    const char* name;
    uint8_t mode;
    std::optional<Family> family;   // nothing attached when empty
    HubMode hubMode;
    uint16_t flashUsage;
    size_t searches;                // "Find" lines
    ConnectionState state;
    bool variantDD;
    uint32_t elapsedMs;             // 100 ms per mode handled (+ 300 ms handshake)
};

// With no image loaded an application mode rejects the size.
ConnectOutcome OutcomeOf(ConnectionState state) {
    // Any state other than Flash or Application, NotConnected included, maps to NotConnected.
    switch (state) {
        case ConnectionState::Flash: return ConnectOutcome::FlashMode;
        case ConnectionState::Application: return ConnectOutcome::SizeRejected;
        default: return ConnectOutcome::NotConnected;
    }
}

TEST(ConnectDevice, SearchesModesInOrderAndFallsThroughToFlashMode) {
    // The times follow SearchCase's rule. Mode 1 falling through to the flash interface takes 200
    // ms for two modes, "FF89 app" takes 400 = 100 + 300 for the handshake, and "flash DD variant"
    // takes 100 for a single mode. Modes 128 and 9 search nothing and take no time.
    const SearchCase cases[] = {
        {"app finds flash interface", 1, Family::Default, HubMode::Flash, 0xDB, 2, ConnectionState::Flash, false, 200},
        {"FF85 with nothing attached", 3, std::nullopt, HubMode::Absent, 0xDB, 4, ConnectionState::NotConnected, false, 200},
        {"FF85 flash on second usage", 3, Family::FF85, HubMode::Flash, 0xD0, 3, ConnectionState::Flash, false, 200},
        {"flash DD variant", 2, Family::Default, HubMode::Flash, 0xDD, 3, ConnectionState::Flash, true, 100},
        {"FF89 app", 4, Family::FF89, HubMode::Application, 0xDB, 1, ConnectionState::Application, false, 400},
        {"FF89 falls to its flash mode", 4, Family::FF89, HubMode::Flash, 0xDB, 2, ConnectionState::Flash, false, 200},
        {"FF89 never searches default", 4, Family::Default, HubMode::Flash, 0xDB, 2, ConnectionState::NotConnected, false, 200},
        {"FF52 falls to its flash mode", 6, Family::FF52, HubMode::Flash, 0xDB, 2, ConnectionState::Flash, false, 200},
        {"flash mode alone finds no app", 5, Family::FF89, HubMode::Application, 0xDB, 1, ConnectionState::NotConnected, false, 100},
        {"disconnect searches nothing", 128, Family::Default, HubMode::Flash, 0xDB, 0, ConnectionState::NotConnected, false, 0},
        {"unknown mode disconnects", 9, Family::Default, HubMode::Flash, 0xDB, 0, ConnectionState::NotConnected, false, 0},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProtocolRig rig;
        // Without a family no hub is attached, as the "nothing attached" case needs.
        if (c.family)
            rig.AddHub(*c.family, c.hubMode, [&](sim::HubConfig& h) { h.flashUsage = c.flashUsage; });

        const ConnectOutcome outcome = ConnectDevice(rig.session, static_cast<DeviceMode>(c.mode));

        EXPECT_EQ(outcome, OutcomeOf(c.state));
        // The first trace line names the numeric mode requested, even for modes that search
        // nothing.
        EXPECT_EQ(rig.trace().front(), "Mode:" + std::to_string(c.mode));
        EXPECT_EQ(rig.CountTrace("Find "), c.searches);
        EXPECT_EQ(rig.session.connectionState, c.state);
        EXPECT_EQ(rig.session.deviceKind.VariantDD, c.variantDD);
        EXPECT_EQ(rig.now(), c.elapsedMs);
        const bool connected = c.state != ConnectionState::NotConnected;
        // A connection leaves one matched device and one open handle; a failed search leaves none
        // open.
        EXPECT_EQ(rig.session.deviceTable.MatchedCount, connected ? 1 : 0);
        EXPECT_EQ(rig.hub.OpenHandles(), connected ? 1u : 0u);
    }
}

TEST(ConnectDevice, VariantDDChangesOnlyWhenTheDDUsageIsSearched) {
    ProtocolRig rig;
    const int dd = rig.AddHub(Family::Default, HubMode::Flash, [](sim::HubConfig& h) { h.flashUsage = 0xDD; });
    ConnectDevice(rig.session, DeviceMode::Flash);
    // The hub answers only under usage 0xDD, so finding it sets VariantDD.
    ASSERT_TRUE(rig.session.deviceKind.VariantDD);

    rig.hub.device(dd).Unplug();
    rig.AddHub(Family::Default, HubMode::Flash);   // an ordinary 0xDB flash device
    // The ordinary device is found before the 0xDD usage is searched, so VariantDD keeps its
    // earlier true value.
    ConnectDevice(rig.session, DeviceMode::Flash);
    EXPECT_EQ(rig.session.connectionState, ConnectionState::Flash);
    EXPECT_TRUE(rig.session.deviceKind.VariantDD);

    ConnectDevice(rig.session, DeviceMode::Disconnect);
    // Disconnecting leaves VariantDD untouched too.
    EXPECT_TRUE(rig.session.deviceKind.VariantDD);
    // device(1) is the second hub added, the 0xDB device.
    rig.hub.device(1).Unplug();
    ConnectDevice(rig.session, DeviceMode::Flash);   // searched 0xDD and found nothing
    EXPECT_FALSE(rig.session.deviceKind.VariantDD);
}

TEST(ConnectDevice, ImageSizeDecidesWhichStepIsOffered) {
    constexpr auto kFirmware = ConnectOutcome::FirmwareAccepted;
    constexpr auto kParameter = ConnectOutcome::ParameterAccepted;
    constexpr auto kRejected = ConnectOutcome::SizeRejected;
    struct Case {
        Family family;
        uint8_t mode;
        int32_t size;
        int32_t specialKb;
        ConnectOutcome outcome;
    } cases[] = {
        {Family::Default, 1, 1024, 126, kParameter},
        {Family::Default, 1, 129024, 126, kFirmware},
        {Family::Default, 1, 129023, 126, kRejected},
        {Family::Default, 1, 65536, 126, kRejected},
        {Family::Default, 1, 0, 126, kRejected},
        {Family::Default, 1, 65536, 64, kFirmware},
        {Family::FF85, 3, 131072, 126, kFirmware},
        {Family::FF85, 3, 1024, 126, kRejected},
        {Family::FF89, 4, 1024, 126, kFirmware},
        {Family::FF89, 4, 31744, 126, kFirmware},
        {Family::FF89, 4, 122880, 126, kFirmware},
        {Family::FF89, 4, 129024, 126, kRejected},
        {Family::FF52, 6, 1024, 126, kFirmware},
        {Family::FF52, 6, 129024, 126, kFirmware},
        {Family::FF52, 6, 122880, 126, kRejected},
    };
    // SpecialBinSizeKb 126 gives 126 × 1024 = 129024 bytes. In mode 1 that size is taken as
    // firmware while 129023 is rejected; with 64 the firmware size becomes 65536, and 1024 is
    // offered as a parameter image. The families differ: FF89 and FF52 both accept 1024 but
    // disagree on 122880 and 129024.
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " size " + std::to_string(c.size));
        ProtocolRig rig;
        rig.AddHub(c.family, HubMode::Application);
        rig.session.settings.SpecialBinSizeKb = c.specialKb;
        rig.image.bytes.assign(static_cast<size_t>(c.size), 0x11);

        EXPECT_EQ(ConnectDevice(rig.session, static_cast<DeviceMode>(c.mode)), c.outcome);

        // The size is judged only after the application connection is made, so the state is
        // Application even when the size is rejected, and the rejection is traced once.
        EXPECT_EQ(rig.session.connectionState, ConnectionState::Application);
        EXPECT_EQ(rig.CountTrace("Bin file size is not support!!"), c.outcome == kRejected ? 1u : 0u);
    }
}

TEST(DeviceHandshake, EchoedStringOnReportIdWithPausesBetweenSteps) {
    ProtocolRig rig;
    rig.AddHub(Family::Default, HubMode::Application);
    ConnectDevice(rig.session, DeviceMode::Application);

    ASSERT_EQ(rig.session.connectionState, ConnectionState::Application);
    // 90 is 0x5A in decimal: one handshake on that report ID was traced.
    EXPECT_EQ(rig.CountTrace("NUVReportID=90"), 1u);
    const auto& t = rig.traffic();
    ASSERT_EQ(t.size(), 2u);
    const std::vector<uint8_t> expected = {'V', 'a', 'n', 'd', 'r', 'e', 'l', ' ', 'C', 'o', ' ', 'L', 't', 'd', 0};
    for (const auto& e : t) {
        EXPECT_TRUE(e.ok);
        EXPECT_EQ(e.reportId(), 0x5A);
        // The Set and the answering Get carry the same 15-byte body, so the device echoed what was
        // sent.
        EXPECT_EQ(std::vector<uint8_t>(e.report.begin() + 1, e.report.begin() + 16), expected);
    }
    EXPECT_EQ(t[0].direction, sim::Direction::Set);
    // 100 ms pass between sending and reading the answer, then 200 ms more before the handshake
    // returns, 300 ms in all.
    EXPECT_EQ(t[1].tick - t[0].tick, 100u);
    EXPECT_EQ(rig.now() - t[1].tick, 200u);
}

TEST(DeviceHandshake, RepeatsOnceWhenTheAnswerIsNotTheExpectedOne) {
    struct Case {
        bool deviceEchoes;
        bool expectEcho;
        bool result;
        size_t transfers;
        uint32_t elapsedMs;
    } cases[] = {
        {true, true, true, 2, 300},
        {true, false, false, 4, 400},
        {false, true, false, 4, 400},
        {false, false, true, 2, 300},
    };
    // The handshake succeeds when whether the device echoed matches expectEcho. Otherwise it
    // repeats once and still fails, since the device answers the same way, which doubles the
    // transfers to four and takes 400 ms instead of 300.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("echoes ") + (c.deviceEchoes ? "yes" : "no") + ", expected " +
                     (c.expectEcho ? "yes" : "no"));
        ProtocolRig rig;
        // A device that answers another report ID leaves the handshake unechoed.
        rig.AddHub(Family::Default, HubMode::Application,
                   [&](sim::HubConfig& h) { h.reportId = c.deviceEchoes ? 0x5A : 0x5B; });
        ConnectDevice(rig.session, DeviceMode::Application);
        // Clearing after the connect and taking the start time keep only the direct handshake's
        // transfers and time.
        rig.hub.traffic().Clear();
        const uint32_t start = rig.now();

        EXPECT_EQ(DeviceHandshake(rig.session, c.expectEcho), c.result);
        EXPECT_EQ(rig.traffic().size(), c.transfers);
        EXPECT_EQ(rig.now() - start, c.elapsedMs);
    }
}

TEST(DeviceHandshake, FailedHandshakeFallsBackToReportId5A) {
    ProtocolRig rig;
    rig.AddHub(Family::Default, HubMode::Application);
    rig.session.runtime.ReportId = 0x5B;
    // An image of 129024 bytes lets this connect end in FirmwareAccepted.
    rig.image.bytes.assign(129024, 0);

    EXPECT_EQ(ConnectDevice(rig.session, DeviceMode::Application), ConnectOutcome::FirmwareAccepted);

    EXPECT_EQ(rig.session.connectionState, ConnectionState::Application);
    EXPECT_EQ(rig.session.runtime.ReportId, 0x5A);
    // 91 and 90 are 0x5B and 0x5A in decimal: one handshake was tried on each report ID.
    EXPECT_EQ(rig.CountTrace("NUVReportID=91"), 1u);
    EXPECT_EQ(rig.CountTrace("NUVReportID=90"), 1u);
    std::vector<uint8_t> ids;
    for (const auto& e : rig.traffic()) ids.push_back(e.reportId());
    // The silent first handshake is repeated once before giving up.
    EXPECT_EQ(ids, (std::vector<uint8_t>{0x5B, 0x5B, 0x5B, 0x5B, 0x5A, 0x5A}));
    // 100 ms go to the mode, 400 to the failed handshake on 0x5B with its repetition, and 300 to
    // the echoed one on 0x5A.
    EXPECT_EQ(rig.now(), 100u + 400u + 300u);

    rig.hub.traffic().Clear();
    // The fallback sticks: later application requests go out on 0x5A.
    static_cast<void>(EnterFlashMode(rig.session));
    ASSERT_EQ(rig.traffic().size(), 1u);
    EXPECT_EQ(rig.traffic()[0].reportId(), 0x5A);
}

TEST(DeviceHandshake, GoesToTheSlotMainIndexNames) {
    ProtocolRig rig;
    rig.AddHub(Family::Default, HubMode::Application);
    rig.AddHub(Family::Default, HubMode::Application);
    rig.session.settings.MainIndex = 1;
    ConnectDevice(rig.session, DeviceMode::Application);

    // Both hubs match, and MainIndex 1 sends both handshake transfers to the second slot.
    EXPECT_EQ(rig.session.deviceTable.MatchedCount, 2);
    ASSERT_EQ(rig.traffic().size(), 2u);
    for (const auto& e : rig.traffic()) EXPECT_EQ(e.device, 1);
}

TEST(DeviceHandshake, MainIndexOutsideTheTableSendsNothing) {
    // -1, 256 and 1000 all name no slot: the connect still reports Application, but no handshake
    // is sent or traced.
    for (int32_t index : {-1, 256, 1000}) {
        ProtocolRig rig;
        rig.AddHub(Family::Default, HubMode::Application);
        rig.session.settings.MainIndex = index;
        ConnectDevice(rig.session, DeviceMode::Application);
        EXPECT_EQ(rig.session.connectionState, ConnectionState::Application);
        EXPECT_TRUE(rig.traffic().empty());
        EXPECT_EQ(rig.CountTrace("NUVReportID="), 0u);
    }
}

TEST(ConnectDevice, LeavingHandshakesWithOpenDeviceThenClosesEverything) {
    ProtocolRig rig;
    rig.AddHub(Family::Default, HubMode::Application);
    ConnectDevice(rig.session, DeviceMode::Application);
    rig.hub.traffic().Clear();
    const uint32_t start = rig.now();

    // Leave handshakes with the open device while expecting no echo, then closes everything.
    ConnectDevice(rig.session, DeviceMode::Leave);

    // The firmware echoes, which is not what leaving expects: one repetition.
    EXPECT_EQ(rig.traffic().size(), 4u);
    EXPECT_EQ(rig.now() - start, 400u);
    EXPECT_EQ(rig.session.connectionState, ConnectionState::NotConnected);
    EXPECT_EQ(rig.session.deviceTable.MatchedCount, 0);
    EXPECT_EQ(rig.hub.OpenHandles(), 0u);
    // The last trace line is the leave handshake on 0x5A.
    EXPECT_EQ(rig.trace().back(), "NUVReportID=90");
}

TEST(ConnectDevice, LeavingWithNothingConnectedSendsNothing) {
    ProtocolRig rig;
    rig.AddHub(Family::Default, HubMode::Application);
    // With no device open, Leave sends nothing and takes no time.
    ConnectDevice(rig.session, DeviceMode::Leave);
    EXPECT_TRUE(rig.traffic().empty());
    EXPECT_EQ(rig.session.connectionState, ConnectionState::NotConnected);
    EXPECT_EQ(rig.now(), 0u);
}

// Several families found at once come down to one, whose modes are searched.
TEST(ConnectDevice, TheProbedFamilyPicksTheModes) {
    struct Case {
        std::vector<Family> found;
        Family family;
        const char* application;
        const char* flash;
    } cases[] = {
        {{}, Family::Default, "Mode:1", "Mode:2"},
        {{Family::FF85}, Family::FF85, "Mode:3", "Mode:2"},
        {{Family::FF89}, Family::FF89, "Mode:4", "Mode:5"},
        {{Family::FF52}, Family::FF52, "Mode:6", "Mode:7"},
        {{Family::FF85, Family::FF89, Family::FF52}, Family::FF89, "Mode:4", "Mode:5"},
        {{Family::FF85, Family::FF52}, Family::FF85, "Mode:3", "Mode:2"},
        {{Family::FF89, Family::FF52}, Family::FF89, "Mode:4", "Mode:5"},
    };
    // The picks show an order: FF89 wins over both others, FF85 over FF52, and finding none gives
    // Default. Default and FF85 share flash mode 2.
    for (const Case& c : cases) {
        ProbeResults results;
        // found is indexed by the family's enum value.
        for (Family family : c.found) results.found[static_cast<size_t>(family)] = true;
        EXPECT_EQ(FamilyOf(results), c.family) << c.application;
        // The rig has no hub, so only the mode lines each search traces are checked, not the
        // searches' results.
        ProtocolRig rig;
        rig.session.deviceKind.family = FamilyOf(results);
        ConnectApplicationMode(rig.session);
        ConnectFlashMode(rig.session);
        EXPECT_EQ(rig.CountTrace(c.application), 1u) << c.application;
        EXPECT_EQ(rig.CountTrace(c.flash), 1u) << c.flash;
    }
}

}  // namespace
}  // namespace nuv
