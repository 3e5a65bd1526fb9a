// The built program in its surroundings, as a deployment meets it: stopped
// by the system at any moment, started twice, given links where its outputs
// go, and held in a procedure past the simulated world's end.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "e2e/e2e_images.h"
#include "e2e/e2e_run.h"

#ifndef _WIN32
#include <csignal>

#include "platform/posix/posix_clock.h"
#endif

namespace nuv::testing {
namespace {

using Lines = std::vector<std::string>;

const Bytes kNew = Firmware("SH1.10");
const Bytes kOld = OldFlash(kNew, "SH1.05");
const Lines kUpdated = {"New OEM Version: SH1.10\n", "Old OEM Version: SH1.05\n", "Success"};

// The ticks of the requests of one kind in a traffic record ("PROGRAM", "FINISH", ...).
std::vector<uint32_t> RequestTicks(const std::string& traffic, const std::string& kind) {
    std::vector<uint32_t> ticks;
    std::istringstream lines(traffic);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();   // written as text on Windows
        const size_t at = line.find("  " + kind);
        if (line.find(" SET ") == std::string::npos || at == std::string::npos) continue;
        const size_t end = at + 2 + kind.size();
        if (end < line.size() && line[end] != ' ') continue;
        ticks.push_back(static_cast<uint32_t>(std::stoul(line)));
    }
    return ticks;
}

// A device whose programming and hand-back take seconds of virtual time, so
// that a close request lands well inside each stage.
const std::string kSlowDevice = "PROGRAMTIME=50\nRETURNDELAY=5000\n";

struct StageCase {
    const char* name;
    std::string device;     // keys of [DEVICE1] besides its flash file
    std::string closeAt;    // CLOSEAT
    // The request kinds around the first close request: the last one before it and one after it.
    const char* before;
    const char* after;
    uint32_t exitCode;
    bool updated;
    bool underWine;   // also one of the rows the Windows build runs
};

// A close request (SIGTERM, SIGHUP, Ctrl+C, the title bar) at each stage of
// an unattended update. Before the device is found and while it switches
// into flash mode the run ends with 40, the flash untouched; while the
// firmware is programmed or handed back the request waits, and the update
// completes and is recorded as if nothing had been asked, a second request
// included.
TEST(CloseRequest, AtEachStageTheRunEndsSafely) {
    const StageCase cases[] = {
        {"BeforeTheDeviceIsFound", "ARRIVEAFTER=600000\n", "3000", nullptr, "HANDSHAKE", 40, false, false},
        {"DuringTheModeSwitch", kSlowDevice, "6000", "FLASHENTRY", "ERASE", 40, false, true},
        {"DuringProgramming", kSlowDevice, "15000", "PROGRAM", "PROGRAM", 0, true, false},
        {"TwiceDuringProgramming", kSlowDevice, "15000,16000", "PROGRAM", "PROGRAM", 0, true, true},
        {"DuringTheHandBack", kSlowDevice, "24000", "FINISH", "HANDSHAKE", 0, true, false},
    };
    for (const StageCase& c : cases) {
        SCOPED_TRACE(c.name);
#ifdef _WIN32
        if (!c.underWine) continue;
#endif
        E2eRun run;
        run.Write("fw.bin", kNew);
        run.Write("hub/hub.ini", "[SIMULATION]\nTRAFFIC=traffic.txt\nCLOSEAT=" + c.closeAt +
                                     "\n[DEVICE1]\nFLASHFILE=flash.img\n" + c.device);
        run.Write("hub/flash.img", kOld);

        const ProgramRun result = run.Run();

        EXPECT_EQ(result.exitCode, c.exitCode) << result.standardError;
        EXPECT_EQ(run.LastResultLog(), c.updated ? kUpdated : Lines{});
        const Bytes expected = c.updated ? Patched(kOld, {Written(kNew)}) : kOld;
        EXPECT_TRUE(run.Read("hub/flash.img") == expected) << "the flash is not as the run must leave it";
        EXPECT_EQ(run.VersionRecord(), c.updated ? std::optional<std::string>("SH1.10") : std::nullopt);
        // The request really came in that stage.
        const std::string traffic = run.folder.Read("hub/traffic.txt");
        const uint32_t closeAt = static_cast<uint32_t>(std::stoul(c.closeAt));
        if (c.before) {
            const std::vector<uint32_t> before = RequestTicks(traffic, c.before);
            ASSERT_FALSE(before.empty());
            EXPECT_LT(before.front(), closeAt);
        }
        const std::vector<uint32_t> after = RequestTicks(traffic, c.after);
        if (c.updated) {
            ASSERT_FALSE(after.empty());
            EXPECT_GT(after.back(), closeAt);
        } else {
            EXPECT_TRUE(after.empty() || after.front() < closeAt) << "nothing of the next stage after the close";
        }
    }
}

// A stuck page retried a hundred times keeps a procedure running past the
// simulated world's end, which cuts it off there, as a power loss would,
// with "ended before a result"; the device is left half written, and the
// pending record says so to the next run.
TEST(SimulatedRun, EndAfterCutsOffAProcedureThatWouldRunOn) {
#ifdef _WIN32
    GTEST_SKIP() << "runs natively only";
#endif
    E2eRun run;
    run.Write("DRAV.ini", "[DEVICE]\nPROGRAMFAILRETRY=100\n");
    run.Write("fw.bin", kNew);
    run.Write("hub/hub.ini", "[SIMULATION]\nENDAFTER=60000\n[DEVICE1]\nFLASHFILE=flash.img\nSTUCKPAGES=0x3000\n");
    run.Write("hub/flash.img", kOld);

    const ProgramRun result = run.Run({}, RunEnding::AtEndAfter);

    EXPECT_EQ(result.exitCode, 40u) << result.standardError;
    EXPECT_EQ(SimulationEnding(result.standardError)
                  .rfind("simulation: ENDAFTER=60000 ms of virtual time passed during a procedure; the run was cut "
                         "off there, as by a power loss, after ",
                         0),
              0u)
        << result.standardError;
    EXPECT_TRUE(run.ResultLogs().empty());
    EXPECT_EQ(run.PendingRecord(), "SH1.10");
    EXPECT_FALSE(run.Read("hub/flash.img") == kOld) << "the procedure had begun to write";
}

// A link left where an output goes (or planted, for a run with
// administrator rights to overwrite another file) is replaced by the
// output; the file it pointed to stays as it was.
TEST(Outputs, ALinkInPlaceOfEachOutputIsReplacedAndItsTargetKept) {
    E2eRun run;
    const std::string victim = run.folder.Write("victim.txt", "keep");
    const std::string registry = run.stateHome() + "/NUVDravFlasher/registry/HKEY_LOCAL_MACHINE/SOFTWARE/NUV/DRAV";
    std::filesystem::create_directories(registry);
    const std::string links[] = {run.folder.Path("Mesaage.log"), run.folder.Path("flashbin.000"), registry + "/FWVer"};
    for (const std::string& link : links) {
        std::error_code error;
        std::filesystem::create_symlink(victim, link, error);
        if (error) GTEST_SKIP() << "this system makes no symbolic links here: " << error.message();
    }
    run.Write("DRAV.ini", "[MESSAGE]\nENABLE=1\n");
    run.Write("fw.bin", kNew);
    run.Write("hub/hub.ini", "[DEVICE1]\nFLASHFILE=flash.img\n");
    run.Write("hub/flash.img", kOld);
    ASSERT_EQ(run.Run().exitCode, 0u);
    ASSERT_EQ(run.Run({"/VF"}).exitCode, 0u) << "the verify-only run writes the read-back dump";

    EXPECT_EQ(run.folder.Read("victim.txt"), "keep");
    for (const std::string& link : links) EXPECT_FALSE(std::filesystem::is_symlink(link)) << link;
    EXPECT_EQ(run.VersionRecord(), "SH1.10");
    EXPECT_EQ(run.Read("flashbin.000").size(), kImageSize);
    EXPECT_NE(run.folder.Read("Mesaage.log").find("Find 1 NUV SensorHub"), std::string::npos);
}

#ifndef _WIN32

// A real-time run, its timers and waits at their design lengths, its
// device delays shortened.
std::vector<std::string> RealTime() { return {"/S", "--simulate=hub/hub.ini"}; }
const std::string kShortWaits = "[DELAY]\nMSEC=200\n";
const std::string kQuickDevice = "FLASHENTRYDELAY=200\nRETURNDELAY=200\nPROGRAMTIME=1\n";

// Waits until what or the limit; true when what came.
template <typename Condition>
bool WaitUntil(Condition what, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!what()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// SIGTERM, as a service manager or a deployment agent stops a job, to the
// built program in real time: sent once programming has begun, it waits for
// the update, which completes though a second one follows; before the
// device is found the run ends with 40.
TEST(Signals, SigtermToTheRunningProgram) {
    const struct {
        const char* name;
        std::string device;
        const char* waitFor;   // the request kind in the traffic record after which the signals go
        int signals;
        uint32_t exitCode;
        bool updated;
    } cases[] = {
        {"DuringTheUpdate", kQuickDevice, "PROGRAM", 2, 0, true},
        {"BeforeTheDeviceIsFound", "ARRIVEAFTER=600000\n", nullptr, 1, 40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        E2eRun run;
        run.Write("DRAV.ini", kShortWaits);
        run.Write("fw.bin", kNew);
        run.Write("hub/hub.ini", "[SIMULATION]\nTRAFFIC=traffic.txt\n[DEVICE1]\nFLASHFILE=flash.img\n" + c.device);
        run.Write("hub/flash.img", kOld);
        const StartedProgram started = StartPlacedProgram(run.folder.path(), RealTime(), run.stateHome(), "");
        ASSERT_GT(started.pid, 0);
        if (c.waitFor) {
            EXPECT_TRUE(WaitUntil([&] { return !RequestTicks(run.folder.Read("hub/traffic.txt"), c.waitFor).empty(); }));
        } else {
            // The lock beside the flash file is taken once the program's host catches the signals.
            EXPECT_TRUE(WaitUntil([&] { return run.folder.Exists("hub/flash.img.lock"); }));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        // The program's ticks in the traffic record are this clock's.
        const uint32_t sentAt = PosixClock().TickCount();
        for (int n = 0; n < c.signals; ++n) {
            ::kill(started.pid, SIGTERM);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        const ProgramRun result = WaitForPlacedProgram(started);
        if (c.updated) {
            // Inside the procedure: after its first program request, before it found the device back.
            const std::string traffic = run.folder.Read("hub/traffic.txt");
            const std::vector<uint32_t> programs = RequestTicks(traffic, "PROGRAM");
            const std::vector<uint32_t> handshakes = RequestTicks(traffic, "HANDSHAKE");
            ASSERT_FALSE(programs.empty());
            ASSERT_FALSE(handshakes.empty());
            EXPECT_LE(static_cast<int32_t>(programs.front() - sentAt), 0);
            EXPECT_GT(static_cast<int32_t>(handshakes.back() - sentAt), 0);
        }

        EXPECT_EQ(result.exitCode, c.exitCode) << result.standardError;
        EXPECT_EQ(run.LastResultLog(), c.updated ? kUpdated : Lines{});
        const Bytes expected = c.updated ? Patched(kOld, {Written(kNew)}) : kOld;
        EXPECT_TRUE(run.Read("hub/flash.img") == expected) << "the flash is not as the run must leave it";
        EXPECT_EQ(run.VersionRecord(), c.updated ? std::optional<std::string>("SH1.10") : std::nullopt);
    }
}

// Two runs against one device: the second, started while the first holds
// the lock, ends at once with 43 and touches nothing; the first's verified
// update stands (before the lock, the later run wrote its stale copy of the
// flash back over it).
TEST(OneUpdateAtATime, ASecondRunEndsWith43AndTheFirstsUpdateStands) {
    E2eRun run;
    run.Write("DRAV.ini", kShortWaits);
    run.Write("fw.bin", kNew);
    run.Write("hub/hub.ini", "[SIMULATION]\nTRAFFIC=traffic.txt\n[DEVICE1]\nFLASHFILE=flash.img\n" + kQuickDevice);
    run.Write("hub/flash.img", kOld);
    const StartedProgram first = StartPlacedProgram(run.folder.path(), RealTime(), run.stateHome(), "first");
    ASSERT_GT(first.pid, 0);
    ASSERT_TRUE(WaitUntil([&] { return !RequestTicks(run.folder.Read("hub/traffic.txt"), "HANDSHAKE").empty(); }));

    const ProgramRun second =
        RunPlacedProgram(run.folder.path(), {"/S", "--simulate=hub/hub.ini", "--virtual-time"}, run.stateHome());
    EXPECT_EQ(second.exitCode, 43u) << second.standardError;
    EXPECT_EQ(second.standardError.rfind("Another update is running (it holds ", 0), 0u) << second.standardError;
    EXPECT_LT(second.wallMs, 5000.0);
    EXPECT_TRUE(run.ResultLogs().empty()) << "the second run wrote nothing";

    const ProgramRun firstRun = WaitForPlacedProgram(first);
    EXPECT_EQ(firstRun.exitCode, 0u) << firstRun.standardError;
    EXPECT_TRUE(run.Read("hub/flash.img") == Patched(kOld, {Written(kNew)})) << "the first's update was lost";
    EXPECT_EQ(run.ResultLogs().size(), 1u);
    EXPECT_EQ(run.VersionRecord(), "SH1.10");
    EXPECT_FALSE(run.folder.Exists("hub/flash.img.lock")) << "the lock file goes with the lock";
}

#endif

}  // namespace
}  // namespace nuv::testing
