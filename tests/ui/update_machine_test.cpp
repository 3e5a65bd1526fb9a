#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "procedures/procedure_completion.h"
#include "sim/request_rules.h"
#include "ui/procedure_fakes.h"
#include "ui/sequencer_rig.h"
#include "wire/wire_format.h"

namespace nuv {
namespace {

using testing::DeviceWithVersion;
using testing::FakeProcedures;
using testing::FirmwareImage;
using testing::LogText;
using testing::SequencerRig;

std::vector<std::string> StateLines(const std::vector<std::string>& trace) {
    std::vector<std::string> states;
    for (const std::string& line : trace)
        if (line.rfind("State:", 0) == 0 && (states.empty() || states.back() != line)) states.push_back(line);
    return states;
}

bool FlashEntrySent(sim::SimulatedSensorHub& hub) {
    const auto sets = hub.traffic().Successful(sim::Direction::Set);
    return std::any_of(sets.begin(), sets.end(),
                       [](const sim::TrafficEntry& e) { return e.payload(0) == wire::kEnterFlashMode; });
}

// Each way a single run of the update machine can end, from the start-up
// run on: the states it went through, the procedure it ran and how it ended.
TEST(UpdateMachine, SingleRunEndings) {
    const struct {
        const char* name;
        std::string config;
        bool device;
        sim::HubMode mode;
        bool ignoresFlashRequest;
        uint8_t procedureCode;
        std::vector<std::string> states;   // consecutive repeats folded
        size_t updates;
        uint8_t exitCode;
        std::vector<std::string> lastMessages;
        bool alarm;
    } cases[] = {
        {"application mode", "", true, sim::HubMode::Application, false, 0,
         {"State:0", "State:1", "State:2", "State:3", "State:4"}, 1, 0,
         {"Instructions:", "Firmware update is completed and soon close menu."}, false},
        {"already in flash mode: no flash-mode request", "", true, sim::HubMode::Flash, false, 0,
         {"State:0", "State:1", "State:4"}, 1, 0,
         {"Instructions:", "Firmware update is completed and soon close menu."}, false},
        {"failed update", "", true, sim::HubMode::Application, false, 16,
         {"State:0", "State:1", "State:2", "State:3", "State:4"}, 1, 16, {"Found Device!"}, true},
        {"no device", "", false, sim::HubMode::Application, false, 0, {"State:0", "State:1"}, 0, 1,
         {"Can not Find Device! - 1"}, true},
        {"flash-mode request ignored", "", true, sim::HubMode::Application, true, 0,
         {"State:0", "State:1", "State:2", "State:3"}, 0, 3, {"Can not Find Device! - 3"}, true},
        {"found at the half-way tick is not disconnected", "[OPTION]\nMAXSTATECUNT=1\n", true,
         sim::HubMode::Application, false, 0, {"State:0", "State:1", "State:2", "State:3", "State:4"}, 1, 0,
         {"Instructions:", "Firmware update is completed and soon close menu."}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SequencerRig r;
        FakeProcedures fakes(r.program, c.procedureCode);
        r.Config(c.config);
        r.Image("fw.bin", FirmwareImage("ABC1.10"));
        if (c.device) {
            sim::HubConfig config = DeviceWithVersion("ABC1.05", sim::Family::Default, c.mode);
            config.faults.noFlashEntry = c.ignoresFlashRequest;
            r.hub.AddDevice(config);
        }
        r.StartAndRunSequencer();
        r.RunUntil(60000);

        EXPECT_EQ(StateLines(r.trace()), c.states);
        ASSERT_EQ(fakes.firmwareUpdates.size(), c.updates);
        if (c.updates) {
            EXPECT_EQ(fakes.firmwareUpdates[0].connection, ConnectionState::Flash);
        }
        EXPECT_EQ(FlashEntrySent(r.hub), c.mode == sim::HubMode::Application && c.device);
        EXPECT_EQ(r.program.exitCode, c.exitCode);
        ASSERT_GE(r.messages().size(), c.lastMessages.size());
        EXPECT_TRUE(std::equal(c.lastMessages.rbegin(), c.lastMessages.rend(), r.messages().rbegin()));
        EXPECT_FALSE(r.Running(kTimer1));
        EXPECT_EQ(r.Running(kTimer2), c.alarm);
        EXPECT_FALSE(r.program.form.closed) << "FAIL 0, and the fakes close nothing";
        if (c.exitCode == 1 || c.exitCode == 3) {
            EXPECT_EQ(r.messages(), c.lastMessages);
            EXPECT_EQ(r.program.operatorMessages.fontSizePt, 25);
            EXPECT_EQ(r.LastResultLog(), LogText(c.lastMessages));
            EXPECT_TRUE(r.program.form.systemMenu);
        }
    }
}

// The mid-way rescan (a disconnection first) comes on the half-way tick:
// MAXSTATECUNT / 2 + 1.
TEST(UpdateMachine, MidWayRescanOnTheHalfWayTick) {
    const struct {
        int maxStateCount;
        long stateOneTicksBefore;
    } cases[] = {{10, 6}, {7, 4}, {0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxStateCount);
        SequencerRig r;
        r.Config("[OPTION]\nMAXSTATECUNT=" + std::to_string(c.maxStateCount) + "\n");
        r.Image("fw.bin", FirmwareImage("ABC1.10"));
        r.StartAndRunSequencer();
        r.RunUntil(60000);
        const auto& trace = r.trace();
        const auto disconnect = std::find(trace.begin(), trace.end(), "Mode:128");
        ASSERT_NE(disconnect, trace.end());
        EXPECT_EQ(std::count(trace.begin(), disconnect, "State:1"), c.stateOneTicksBefore);
        EXPECT_EQ(r.program.exitCode, 1);
    }
}

// A boot hardware ID beginning with "USB" never leads to removal and rescan.
TEST(UpdateMachine, RemovalAndRescanOnlyForOtherBootIds) {
    const struct {
        const char* config;
        uint32_t rescans;
    } cases[] = {
        {"", 0},
        {"[BOOT]\nHWID=HID\\VID_1EE9&PID_51DB\n", 1},
        {"[BOOT]\nHWID=HID\\VID_1EE9&PID_51DB\n[DEVICE]\nREMOVERESCAN=0\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        SequencerRig r;
        r.Config(c.config);
        r.Image("fw.bin", FirmwareImage("ABC1.10"));
        r.StartAndRunSequencer();
        r.RunUntil(60000);
        EXPECT_EQ(r.hub.Rescans(), c.rescans) << "one mid-way rescan before the not-found ending";
    }
}

// Docking: each unit is updated when its start-up re-run chooses an image
// for it; a unit that is up to date is left alone, and the machine waits for
// the next one (state 5) with no image armed.
TEST(UpdateMachine, DockingTakesUnitAfterUnit) {
    const struct {
        const char* name;
        const char* secondUnit;
        std::vector<int> updatedUnits;
        uint8_t exitCode;
    } cases[] = {
        {"second unit older", "ABC0.90", {0, 1}, 0},
        {"second unit up to date", "ABC1.20", {0}, 35},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SequencerRig r;
        FakeProcedures fakes(r.program);
        r.Config("[DEVICE]\nDOCKINGBURN=1\n[CHECKVERSION]\nPROJECTNAME1=ABC\n");
        r.Image("fw.bin", FirmwareImage("ABC1.10"));
        sim::HubConfig first = DeviceWithVersion("ABC1.00");
        first.faults.dockUnits = 2;
        first.faults.unplugAfterMs = 20000;
        first.faults.dockNextAfterMs = 15000;
        sim::HubConfig second = DeviceWithVersion(c.secondUnit);
        first.otherUnits.push_back({2, std::make_shared<const sim::HubConfig>(second)});
        const int device = r.hub.AddDevice(first);
        fakes.unitNow = [&] { return r.hub.device(device).unit(); };
        r.StartAndRunSequencer();
        r.RunUntil(120000);

        std::vector<int> units;
        for (const auto& call : fakes.firmwareUpdates) units.push_back(call.unit);
        EXPECT_EQ(units, c.updatedUnits);
        EXPECT_EQ(r.program.exitCode, c.exitCode);
        EXPECT_TRUE(r.Running(kTimer1)) << "docking never stops by itself";
        EXPECT_EQ(r.program.autoState, AutoState::WaitForRemoval);
        EXPECT_FALSE(r.program.form.closed);
        if (c.exitCode == 35) {
            EXPECT_TRUE(r.program.imageStream.bytes.empty());
        }
    }
}

// Docking with a procedure that succeeds and, unless told, hands the unit
// back as the real one does: the unit on the dock in its application
// firmware, holding the image's version.
struct HandedBackDock {
    explicit HandedBackDock(sim::HubConfig firstUnit, bool handBack = true) : fakes(r.program) {
        r.Config("[DEVICE]\nDOCKINGBURN=1\n");
        r.Image("fw.bin", FirmwareImage("ABC1.10"));
        device = r.hub.AddDevice(std::move(firstUnit));
        fakes.unitNow = [this] { return r.hub.device(device).unit(); };
        fakes.during = [this, handBack](ProcedureContext& context) {
            if (handBack) ReturnToApplication(context);
            if (afterHandBack) afterHandBack(context);
            procedureEndedAt = r.now();
        };
    }
    // The update machine's states as it took them, one per change, from the first update on.
    void RunUntil(uint32_t tick) {
        r.StartAndRunSequencer();
        while (r.now() < tick) {
            r.RunUntil(r.now() + 50);
            if (procedureEndedAt != 0 && (states.empty() || states.back().state != r.program.autoState))
                states.push_back({r.program.autoState, r.now()});
        }
    }
    std::vector<int> UpdatedUnits() const {
        std::vector<int> units;
        for (const auto& call : fakes.firmwareUpdates) units.push_back(call.unit);
        return units;
    }

    struct StateAt {
        AutoState state;
        uint32_t tick;
    };
    SequencerRig r;
    FakeProcedures fakes;
    int device = 0;
    uint32_t procedureEndedAt = 0;
    std::function<void(ProcedureContext&)> afterHandBack;
    std::vector<StateAt> states;
};

sim::RequestRule RuleOf(const std::string& text) {
    sim::RequestRule rule;
    std::string why;
    EXPECT_TRUE(sim::ParseRequestRule(text, rule, why)) << why;
    return rule;
}

// State 5 asks the unit back in its application firmware for its version.
// A unit pulled off during that read fails a transfer: it has left, which
// the machine sees in about a second (one transfer's attempts), not after
// 101 tries of about a second each.
TEST(UpdateMachine, DockingTakesAUnitPulledOffDuringTheVersionReadAsGone) {
    sim::HubConfig unit = DeviceWithVersion("ABC1.10");
    // The second chunk of the version text: no version is read before state 5.
    unit.faults.requestRules.push_back(RuleOf("READMEMORY @0x310A #1 UNPLUG"));
    HandedBackDock dock(unit);
    dock.RunUntil(20000);

    uint32_t pulledAt = 0;
    for (const sim::TrafficEntry& e : dock.r.hub.traffic().Entries()) {
        if (e.payload(0) != wire::kReadMemory) continue;
        EXPECT_GE(e.tick, dock.procedureEndedAt) << "a memory read before state 5";
        if (pulledAt == 0 && !e.ok) pulledAt = e.tick;
    }
    ASSERT_NE(pulledAt, 0u) << "pulled off during the version read";
    const auto gone = std::find_if(dock.states.begin(), dock.states.end(),
                                   [](const auto& s) { return s.state == AutoState::StartSearch; });
    ASSERT_NE(gone, dock.states.end());
    EXPECT_LE(gone->tick - pulledAt, 1500u);
    EXPECT_EQ(dock.UpdatedUnits(), std::vector<int>{0});
}

// A unit the hand-back brought back in its application firmware does not go
// into flash mode by itself: a device in flash mode on the dock in state 5
// is another unit, swapped in while the update finished, and it is updated.
// A unit that never came back (left in flash mode) is the same one.
TEST(UpdateMachine, DockingTakesAFlashModeDeviceAfterAnApplicationHandBackAsAnotherUnit) {
    const struct {
        const char* name;
        bool handBack;
        bool swapped;
        std::vector<int> updatedUnits;
    } cases[] = {
        {"swapped for a unit in flash mode", true, true, {0, 1}},
        {"the same unit, back in its application firmware", true, false, {0}},
        {"the same unit, never handed back: in flash mode", false, false, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::HubConfig first = DeviceWithVersion("ABC1.10");
        if (c.swapped) {
            first.faults.dockUnits = 2;
            first.faults.dockRemoveAfterMs = 6000;   // after the hand-back found it
            first.faults.dockNextAfterMs = 500;
            // The fake writes nothing: the unit holds the image's version already.
            sim::HubConfig second = DeviceWithVersion("ABC1.10", sim::Family::Default, sim::HubMode::Flash);
            first.otherUnits.push_back({2, std::make_shared<const sim::HubConfig>(second)});
        }
        HandedBackDock dock(first, c.handBack);
        // The end of a real update waits too (its success shown, a pause): the swap falls inside it.
        dock.afterHandBack = [&c](ProcedureContext& context) {
            EXPECT_EQ(context.session.connectionState == ConnectionState::Application, c.handBack);
            context.session.clock.Sleep(3000);
        };
        dock.RunUntil(60000);

        EXPECT_EQ(dock.UpdatedUnits(), c.updatedUnits);
        EXPECT_EQ(dock.r.program.autoState, AutoState::WaitForRemoval);
    }
}

TEST(ParameterMachine, FindsTheDeviceAndRunsTheParameterUpdate) {
    const struct {
        const char* name;
        bool device;
        size_t updates;
        uint8_t exitCode;
        std::vector<std::string> messages;
    } cases[] = {
        {"device", true, 1, 0, {"Found Device!"}},
        {"no device", false, 0, 1, {"Can not Find Device! - 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SequencerRig r;
        FakeProcedures fakes(r.program);
        r.Image("param.bin", testing::FilledImage(1024));
        if (c.device) r.hub.AddDevice(DeviceWithVersion("ABC1.05"));
        r.StartAndRunSequencer();
        EXPECT_TRUE(r.Running(kTimer3));
        r.RunUntil(60000);
        ASSERT_EQ(fakes.parameterUpdates.size(), c.updates);
        if (c.updates) {
            EXPECT_EQ(fakes.parameterUpdates[0].connection, ConnectionState::Application);
        }
        EXPECT_EQ(r.messages(), c.messages);
        EXPECT_EQ(r.program.exitCode, c.exitCode);
        EXPECT_FALSE(r.Running(kTimer3));
        EXPECT_EQ(r.Running(kTimer2), !c.device);
        EXPECT_EQ(std::count(r.trace().begin(), r.trace().end(), "State:1"), 0) << "no trace lines";
    }
}

}  // namespace
}  // namespace nuv
