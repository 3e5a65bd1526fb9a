#include "entry/simulated_run.h"

#include <gtest/gtest.h>

#include <string>

#include "app/result_log.h"
#include "app/version_record.h"
#include "platform/ini_profile_reader.h"
#include "platform/temp_folder.h"
#include "platform/virtual/virtual_host.h"
#include "sim/hub_bench.h"
#include "sim/sim_program_fixture.h"
#include "ui/program.h"
#include "ui/window_control.h"

namespace nuv {
namespace {

using testing::SimProgram;

// However the program leaves its window, the run ends with the close handler
// run (with its 500 ms pause) and one line that says why.
TEST(SimulatedRun, EveryRunEndsAndSaysHow) {
    struct Case {
        const char* name;
        bool blinking;                // a timer that never stops, as after a failed update
        int closeAt;                  // an operator's close at this tick; -1: none
        std::string line;             // how the line starts
        uint32_t endsAt;              // 0: whenever the program has done all it does
    } cases[] = {
        {"nothing left", false, -1, "simulation: nothing more could happen (no timer running, no input scheduled); "
                                    "the window was closed as by the operator after ", 0},
        {"time limit", true, -1, "simulation: ENDAFTER=5000 ms of virtual time passed; the window was closed as by "
                                 "the operator after 5500 ms", 5500},
        {"closed", true, 1234, "simulation: the program closed its window after 1734 ms", 1734},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimProgram p;
        if (c.blinking) SetTimerEnabled(p.program, kTimer2, true);
        if (c.closeAt >= 0) {
            WindowEvent close;
            close.kind = EventKind::CloseRequest;
            p.rig.virtualHost.loop.ScheduleInput(static_cast<uint32_t>(c.closeAt), close);
        }
        const SimulatedRunEnd end = RunOnVirtualClock(p.program, p.rig.virtualHost.loop, 5000);
        EXPECT_EQ(end.line.rfind(c.line, 0), 0u) << end.line;
        EXPECT_TRUE(p.program.form.closed);
        if (c.endsAt != 0) {
            EXPECT_EQ(p.now(), c.endsAt);
        }
    }
}

// Docking never ends by itself: its machine keeps ticking (here a timer that
// never stops stands for it) while units come and go, until ENDAFTER.
TEST(SimulatedRun, DockingRunEndsAtEndAfter) {
    SimProgram p;
    testing::TempFolder folder;
    sim::HubDescription description;
    std::string error;
    ASSERT_TRUE(sim::LoadHubDescription(folder.Write("hub.ini", sim::ExampleNamed("docking-ends-after")),
                                        description, error)) << error;
    ASSERT_TRUE(sim::SetUpHub(description, p.hub, error)) << error;
    SetTimerEnabled(p.program, kTimer2, true);
    const SimulatedRunEnd end = RunOnVirtualClock(p.program, p.rig.virtualHost.loop, description.endAfterMs);
    EXPECT_EQ(end.line, "simulation: ENDAFTER=600000 ms of virtual time passed; the window was closed as by the "
                        "operator after 600500 ms of virtual time");
    EXPECT_TRUE(p.program.form.closed);
}

TEST(SimulatedRun, VirtualHostKeepsTheRealCalendarFilesAndRecordStore) {
    testing::TempFolder folder;
    VirtualHost real(folder.path());
    real.clock.SetStartTime({2031, 5, 6, 7, 8, 9});
    sim::SimulatedHost rig(folder.path());
    rig.virtualHost.clock.Advance(61000);
    IniProfileReader profiles(real.files);
    Host host = VirtualTimeHost(real.host, rig, profiles);
    Frame frame(host);

    // The configuration is read through the real host's files, as its other files are.
    const std::string config = folder.Write("DRAV.ini", "[OPTION]\nMAXSTATECUNT=7\n");
    EXPECT_EQ(host.profiles.ReadString(config, "OPTION", "MAXSTATECUNT", "10"), "7");
    real.files.Lock(config);
    EXPECT_EQ(host.profiles.ReadString(config, "OPTION", "MAXSTATECUNT", "10"), "10");

    SaveResultLog(frame);
    EXPECT_TRUE(folder.Exists("NUVDRAVlog20310506070809.txt"));
    rig.virtualHost.clock.Advance(61000);
    EXPECT_EQ(ResultLogName(host.clock.Now()), "NUVDRAVlog20310506070910.txt");
    WriteFirmwareVersionRecord(frame, "ABC1.05");
    EXPECT_EQ(real.records.values["SOFTWARE\\NUV\\DRAV\\FWVer"], "ABC1.05");
    EXPECT_TRUE(rig.virtualHost.records.values.empty());
}

// Successive virtual-time runs end within real seconds but name their logs
// after virtual seconds: a run starts its calendar after any log that an
// earlier run named after a time still to come, so no log is replaced and
// the newest log is the last run's.
TEST(SimulatedRun, CalendarStartsAfterResultLogsOfEarlierRuns) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::string firstLog;
    } cases[] = {
        {"only earlier logs", {"NUVDRAVlog20310506060000.txt", "NUVDRAVlog2031.txt"}, "NUVDRAVlog20310506070809.txt"},
        {"a log of this second", {"NUVDRAVlog20310506070809.txt"}, "NUVDRAVlog20310506070810.txt"},
        {"a log still to come", {"NUVDRAVlog20310506075959.txt", "NUVDRAVlog20310506071500.txt"},
         "NUVDRAVlog20310506080000.txt"},
        {"a log of another form", {"NUVDRAVlog2031050607595x.txt", "NUVDRAVlog20310506075959.txt.old"},
         "NUVDRAVlog20310506070809.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        for (const std::string& file : c.files) folder.Write(file, "earlier run\r\n");
        VirtualHost real(folder.path());
        real.clock.SetStartTime({2031, 5, 6, 7, 8, 9});
        sim::SimulatedHost rig(folder.path());
        IniProfileReader profiles(real.files);
        Host host = VirtualTimeHost(real.host, rig, profiles);
        EXPECT_EQ(ResultLogName(host.clock.Now()), c.firstLog);
    }
}

}  // namespace
}  // namespace nuv
