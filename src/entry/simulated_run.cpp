#include "entry/simulated_run.h"

#include "app/exit_code.h"
#include "app/result_log.h"
#include "entry/entry.h"
#include "entry/run_report_json.h"
#include "platform/virtual/virtual_clock.h"
#include "ui/program.h"

namespace nuv {

namespace {

std::string EndLine(LoopEnding ending, uint32_t ranMs, uint32_t endAfterMs) {
    const std::string ran = std::to_string(ranMs) + " ms of virtual time";
    switch (ending) {
        case LoopEnding::Closed: return "simulation: the program closed its window after " + ran;
        case LoopEnding::NothingLeft:
            return "simulation: nothing more could happen (no timer running, no input scheduled); "
                   "the window was closed as by the operator after " + ran;
        case LoopEnding::TimeLimit:
            return "simulation: ENDAFTER=" + std::to_string(endAfterMs) +
                   " ms of virtual time passed; the window was closed as by the operator after " + ran;
        case LoopEnding::CutOff:
            return "simulation: ENDAFTER=" + std::to_string(endAfterMs) +
                   " ms of virtual time passed during a procedure; the run was cut off there, as by a power loss, "
                   "after " + ran;
        case LoopEnding::Running: break;
    }
    return "simulation: the program ended without its window closing after " + ran;
}

// Virtual time runs ahead of the real time: an earlier run may have named its
// result logs after a time that is still to come. The calendar then starts
// just after the newest of them, so that each run's logs get names of their
// own, later than those before, and no log replaces an earlier run's.
LocalTime CalendarStart(Host& real) {
    const LocalTime now = real.clock.Now();
    const std::string nowName = ResultLogName(now);
    std::string newest;   // names of the same form sort as their times do
    for (const FolderEntry& entry : real.files.ListFolder(real.exeDir).entries) {
        if (!entry.folder && entry.name >= nowName && entry.name > newest && ResultLogTime(entry.name))
            newest = entry.name;
    }
    return newest.empty() ? now : SecondsLater(*ResultLogTime(newest), 1);
}

}  // namespace

Host VirtualTimeHost(Host& real, sim::SimulatedHost& rig, ProfileReader& profiles) {
    VirtualHost& v = rig.virtualHost;
    v.clock.SetStartTime(CalendarStart(real));
    // Zones lie whole minutes apart; the two readings may straddle a second.
    const int64_t offset = SecondsBetween(real.clock.UtcNow(), real.clock.Now());
    v.clock.SetUtcOffset((offset + (offset >= 0 ? 30 : -30)) / 60 * 60);
    return {v.clock, v.loop, profiles, real.records, v.system, real.files, v.host.devices, v.host.args, real.exeDir, real.workDir};
}

// The limit ends a procedure too: a run that a setting keeps in one (a stuck
// page retried a thousand times) must end all the same. The program is then
// stopped where it is, as a power loss stops it: no closing sequence, no
// result, the device as it was at that moment.
SimulatedRunEnd RunOnVirtualClock(Program& program, TimerLoop& loop, uint32_t endAfterMs) {
    Clock& clock = program.host.clock;
    const uint32_t start = clock.TickCount();
    loop.SetTimeLimit(start + endAfterMs, [&program] { return program.procedures.active; });
    uint32_t code = 0;
    try {
        code = RunProgram(program);
    } catch (const sim::ReplayDiffers& differs) {
        // The replayed world ended at the call that differed, as a cut ends it.
        loop.SetDispatcher(nullptr);
        program.exitCode = exit_codes::kEndedBeforeResult;
        code = ProcessExitCode(program);
        WriteRunReportIfAsked(program, code);
        return {code, differs.line};
    } catch (const TimeLimitCut&) {
        loop.SetDispatcher(nullptr);
        program.exitCode = exit_codes::kEndedBeforeResult;
        code = ProcessExitCode(program);
        WriteRunReportIfAsked(program, code);
    }
    return {code, EndLine(loop.ending(), clock.TickCount() - start, endAfterMs)};
}

SimulatedRunEnd EndOfReplay(Program& program, const sim::CallReplay& replay, SimulatedRunEnd end) {
    const std::string differs = replay.Difference();
    if (differs.empty() || differs == end.line) return end;
    // The report said the program's own ending: it is replaced by this one.
    program.exitCode = exit_codes::kEndedBeforeResult;
    const uint32_t code = ProcessExitCode(program);
    WriteRunReportIfAsked(program, code);
    return {code, differs};
}

}  // namespace nuv
