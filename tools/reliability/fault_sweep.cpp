/*
 * Runs one fault at a time against a scenario, checks that the program keeps its promises and that
 * a clean run afterwards still updates the device. RunClean runs the scenario without faults while
 * recording traffic and yields the requests and file sites that faults can be aimed at. FaultRule
 * turns a site and a SweepFault into rule text, or nullopt where the fault does not apply. RunCase
 * runs with one rule and judges it; only if it failed does it call Recover for a clean run from
 * the state left, and optionally the other second-run situations. Docking scenarios are judged on
 * every unit's flash, with faultUnit naming the unit the faults befell.
 */
#include "reliability/fault_sweep.h"

#include <algorithm>
#include <set>

#include "app/exit_code.h"

#include "reliability/traffic_reading.h"

namespace nuv::reliability {

namespace {

// The delay set as REPLUGAFTER when a faulty case has the device plugged in again.
constexpr uint32_t kReplugAfterMs = 1000;
const char* const kDevice = "DEVICE1";

struct FaultFacts {
    SweepFault fault;
    const char* option;
    const char* name;
};

// The lookups below scan this table. AllSweepFaults lists the same six faults in the same order,
// so a new fault needs an entry in both and a case in FaultRule.
const FaultFacts kFaults[] = {
    {SweepFault::Fail, "fail", "fails all its tries"},
    {SweepFault::Corrupt, "corrupt", "answer (or data) corrupted"},
    {SweepFault::Stale, "stale", "answer stale (the one before)"},
    {SweepFault::UnplugAfter, "unplug", "unplugged right after it"},
    {SweepFault::UnplugAndBack, "unplug-replug", "unplugged after it, plugged in again"},
    {SweepFault::Ignore, "ignore", "ignored by the device"},
};

bool OneOf(const std::string& kind, std::initializer_list<const char*> kinds) {
    return std::any_of(kinds.begin(), kinds.end(), [&](const char* k) { return kind == k; });
}

void AddProblems(std::vector<std::string>& to, const std::vector<std::string>& problems, const char* prefix) {
    for (const std::string& problem : problems) to.push_back(prefix + problem);
}

// Every run here records its traffic; FaultKeys starts from these keys, so faulty runs record it
// too.
IniText Traffic() {
    IniText keys;
    keys.Set("SIMULATION", "TRAFFIC", kTrafficFile);
    return keys;
}

}  // namespace

const std::vector<SweepFault>& AllSweepFaults() {
    static const std::vector<SweepFault> all = {SweepFault::Fail,        SweepFault::Corrupt,
                                                SweepFault::Stale,       SweepFault::UnplugAfter,
                                                SweepFault::UnplugAndBack, SweepFault::Ignore};
    return all;
}

const char* SweepFaultName(SweepFault fault) {
    for (const FaultFacts& f : kFaults)
        if (f.fault == fault) return f.name;
    // A fault missing from the table gives an empty name rather than failing.
    return "";
}

const char* SweepFaultOption(SweepFault fault) {
    for (const FaultFacts& f : kFaults)
        if (f.fault == fault) return f.option;
    return "";
}

// Matches the command-line option, not the description; an unknown option gives nullopt.
std::optional<SweepFault> SweepFaultNamed(const std::string& option) {
    for (const FaultFacts& f : kFaults)
        if (option == f.option) return f.fault;
    return std::nullopt;
}

std::optional<std::string> FaultRule(const RequestSite& site, SweepFault fault) {
    // Each rule is the site's own rule text followed by an action word, such as FAIL.
    const std::string at = site.Rule() + " ";
    switch (fault) {
        case SweepFault::Fail: return at + "FAIL";
        case SweepFault::Ignore: return at + "IGNORE";
        case SweepFault::UnplugAfter:
        // Both unplug faults give the same rule. Whether the device comes back is set not by the
        // rule but by REPLUGAFTER, which FaultKeys adds when replugged is set.
        case SweepFault::UnplugAndBack: return at + "THENUNPLUG";
        case SweepFault::Stale:
            // Only these kinds take STALE; for any other kind nullopt tells the caller this fault
            // does not apply to the site.
            if (OneOf(site.kind, {"HANDSHAKE", "PARAMETER", "READMEMORY", "CHECKSUM", "READFLASH"})) return at + "STALE";
            return std::nullopt;
        case SweepFault::Corrupt:
            // A page-buffer sum goes wrong by one; the other answers in a data
            // byte; loads and memory writes carry a wrong byte.
            if (site.kind == "CHECKSUM") return at + "WRONG";
            if (OneOf(site.kind, {"HANDSHAKE", "PARAMETER", "READMEMORY", "READFLASH", "LOAD", "WRITEMEMORY"}))
                return at + "CORRUPT";
            return std::nullopt;
    }
    return std::nullopt;
}

namespace {

// A docking run is judged by every unit's flash; any other by the one device's.
Verdict Judge(const SweepScenario& scenario, const RunRecord& run, const std::string& folder) {
    // faultUnit 0 means a single device. Otherwise the program's own flash is unit 1 and each unit
    // flash file, read from the folder, is unit 2, 3 and so on, each paired with its unit's scene.
    if (scenario.faultUnit == 0) return JudgeUpdateRun(scenario.scene, run);
    std::vector<std::vector<uint8_t>> units = {run.flash};
    std::vector<const UpdateScene*> scenes = {&scenario.UnitScene(1)};
    for (const std::string& file : scenario.unitFlashFiles) {
        units.push_back(ReadRunFile(folder, file));
        scenes.push_back(&scenario.UnitScene(static_cast<uint32_t>(scenes.size()) + 1));
    }
    return JudgeDockingRun(scenes, run, units);
}

// The flash the faults befell: the device's, or the docked unit's.
std::vector<uint8_t> FaultyFlash(const SweepScenario& scenario, const RunRecord& run, const std::string& folder) {
    // Units 0 and 1 use the program's own flash and unit 2 the first unit file. With two unit
    // files, faultUnit 3 reads the second, and a larger value throws from at().
    if (scenario.faultUnit < 2) return run.flash;
    return ReadRunFile(folder, scenario.unitFlashFiles.at(scenario.faultUnit - 2));
}

// The clean run after a failure. A docked unit is put on the dock alone,
// with the same configuration.
void Recover(const SweepScenario& scenario, const std::string& folder, CaseResult& result) {
    const std::vector<uint8_t> flash = FaultyFlash(scenario, result.run, folder);
    // The device as the failed run left it: still in the mode it was in,
    // or, when it was unplugged for good, plugged in again.
    IniText asLeft = scenario.faultUnitHub;
    // ModeAsLeft picks the mode from the failed run and the flash it left.
    asLeft.Set(kDevice, "MODE", ModeAsLeft(result.run, flash));
    RunSetup again = ScenarioRun(scenario, asLeft, flash, false);
    // Records and store files carry over, so the clean run sees what the failed run persisted.
    again.records = result.run.records;
    again.storeFiles = result.run.storeFiles;
    result.recoveryTried = true;
    result.recoveryHubText = again.hubText;
    result.recovery = RunProgramInFolder(folder, again);
    // Store checks apply only when the scenario records files, as WithFileOutputs sets up.
    if (again.recordFiles) AddProblems(result.problems, StoreProblems(result.recovery), "clean run after it: ");
    RecoveryVerdict recovery;
    if (scenario.faultUnit == 0) {
        recovery = JudgeRecovery(scenario.scene, scenario.cleanExit, result.recovery);
    } else {
        // A docked unit is judged as a dock of one, against the recovery's own flash.
        const Verdict docked =
            JudgeDockingRun({&scenario.UnitScene(scenario.faultUnit)}, result.recovery, {result.recovery.flash});
        recovery.problems = docked.problems;
        recovery.ended = docked.ended;
        recovery.falseSuccess = docked.falseSuccess;
        // Recovery needs both no violation and the image in the flash. The extra problem below is
        // added only when there is no violation, so a violated run is not reported twice.
        recovery.recovered = !docked.Violated() && docked.flashUpdated;
        if (!recovery.recovered && !docked.Violated())
            recovery.problems.push_back("exit " + std::to_string(result.recovery.exitCode) +
                                        ", the unit was not updated: the device was not recovered");
    }
    result.recovered = recovery.recovered;
    result.recoveryEnded = recovery.ended;
    result.recoveryFalseSuccess = recovery.falseSuccess;
    AddProblems(result.problems, recovery.problems, "clean run after it: ");
}

void RunSecondRuns(const SweepScenario& scenario, const std::string& folder, CaseResult& result) {
    const FailedRun failed{FaultKeys(scenario, result.rule, result.replugged), result.fileFault, &result.run,
                           FaultyFlash(scenario, result.run, folder)};
    for (SecondRun situation : AllSecondRuns()) {
        // SameDevice is left out of this loop, as are situations SecondRunApplies rejects; every
        // other situation gets one RunSecond whose problems carry its name.
        if (situation == SecondRun::SameDevice || !SecondRunApplies(scenario, situation)) continue;
        result.secondRuns.push_back(RunSecond(scenario, situation, failed, folder));
        AddProblems(result.problems, result.secondRuns.back().problems,
                    (std::string(SecondRunName(situation)) + ", ").c_str());
    }
}

// Whether the faulty run failed, so that a clean run must follow: it ended
// otherwise than a run without faults, or, docking, left its unit without the image.
bool Failed(const SweepScenario& scenario, const CaseResult& result, const std::string& folder) {
    // A power cut counts as failure whatever the exit code.
    if (result.run.powerCut) return true;
    if (scenario.faultUnit != 0)
        return FaultyFlash(scenario, result.run, folder) != scenario.UnitScene(scenario.faultUnit).flashAfter;
    // Exit 0 and the up-to-date code both count as success.
    return result.run.exitCode != 0 && result.run.exitCode != exit_codes::kUpToDate;
}

}  // namespace

CleanRun RunClean(const SweepScenario& scenario, const std::string& folder) {
    CleanRun clean;
    // The clean run starts from the scene's flash with only the traffic keys, so its recorded
    // requests are the ones faults can be aimed at.
    clean.run = RunProgramInFolder(folder, ScenarioRun(scenario, Traffic(), scenario.scene.flashBefore));
    const Verdict verdict = Judge(scenario, clean.run, folder);
    clean.problems = verdict.problems;
    // A dock's exit code is that of the start-up run after the last unit; every unit must hold the image.
    if (scenario.faultUnit != 0 && !verdict.flashUpdated) clean.problems.push_back("a unit was not updated");
    // A single device must also exit with exactly the scenario's expected clean exit code.
    if (scenario.faultUnit == 0 && clean.run.exitCode != scenario.cleanExit)
        clean.problems.push_back("exit " + std::to_string(clean.run.exitCode) + " instead of " +
                                 std::to_string(scenario.cleanExit));
    const std::vector<TakenRequest> all = ReadTraffic(clean.run.traffic).requests;
    // In a dock only the faulted unit's requests are kept, so the sweep aims its faults at that
    // unit.
    clean.requests = scenario.faultUnit == 0 ? all : RequestsOfUnit(all, scenario.faultUnit);
    // The clean run's file calls give the sites for file faults.
    clean.fileSites = FileSitesOf(clean.run.fileCalls);
    return clean;
}

SweepScenario WithFileOutputs(const SweepScenario& scenario, const std::string& folder) {
    SweepScenario files = scenario;
    // The report path is the folder with kReportFile appended directly; no separator is added.
    files.setup.switches.push_back("--report=" + folder + kReportFile);
    // Appended as text at the end of the configuration.
    files.setup.configText += "[MESSAGE]\nENABLE=1\n";
    // recordFiles turns on the record-store checks in RunCase and Recover.
    files.setup.recordFiles = true;
    return files;
}

std::vector<std::string> StoreProblems(const RunRecord& run) {
    static const std::set<std::string> kWhole = {"",        "ABC1.05", "ABC1.07",  "ABC1.10", "ABC1.20",
                                                 "Old_PCB", "New_PCB", "Test_PCB", "No_PCB"};
    std::vector<std::string> problems;
    for (const auto& [name, value] : run.records) {
        // A name longer than four characters that ends in ".new" counts as scratch and is skipped.
        // Every other record's value must be one of kWhole, so "ABC1.0" would be flagged as part
        // of a value.
        const bool scratch = name.size() > 4 && name.compare(name.size() - 4, 4, ".new") == 0;
        if (!scratch && !kWhole.count(value))
            problems.push_back("the record store holds a part of a value: " + name + "=\"" + value + "\"");
    }
    return problems;
}

IniText FaultKeys(const SweepScenario& scenario, const std::string& rule, bool replugged) {
    IniText fault = Traffic();
    // With no rule only the traffic keys are set, and replugged is ignored.
    if (rule.empty()) return fault;
    fault.Set(scenario.FaultSection(), "FAULT1", rule);
    if (replugged) fault.Set(scenario.FaultSection(), "REPLUGAFTER", int64_t{kReplugAfterMs});
    return fault;
}

CaseResult RunCase(const SweepScenario& scenario, const std::string& rule, bool replugged, const std::string& folder,
                   bool secondRuns, const std::optional<FileFaultPlan>& fileFault) {
    CaseResult result;
    result.rule = rule;
    result.replugged = replugged;
    result.fileFault = fileFault;
    // The faulty run starts from the scene's flash, with the fault keys in the scenario's fault
    // section.
    RunSetup setup = ScenarioRun(scenario, FaultKeys(scenario, rule, replugged), scenario.scene.flashBefore);
    setup.fileFault = fileFault;
    result.hubText = setup.hubText;
    result.run = RunProgramInFolder(folder, setup);
    result.verdict = Judge(scenario, result.run, folder);
    result.problems = result.verdict.problems;
    // Store problems get no prefix here, unlike those of the later runs.
    if (setup.recordFiles) AddProblems(result.problems, StoreProblems(result.run), "");
    // A case that did not fail ends here without a clean run; second runs are tried only after
    // Recover.
    if (!Failed(scenario, result, folder)) return result;
    Recover(scenario, folder, result);
    if (secondRuns) RunSecondRuns(scenario, folder, result);
    return result;
}

void PrintCase(std::ostream& out, const SweepScenario& scenario, const CaseResult& result) {
    out << "Scenario " << scenario.key << " (" << scenario.name << "), "
        << (result.fileFault ? "file fault: " + result.fileFault->site.Name() + ", " +
                                   FileFaultName(result.fileFault->fault)
                             : "FAULT1=" + (result.rule.empty() ? std::string("(none)") : result.rule))
        << (result.replugged ? ", plugged in again" : "") << "\n--- switches:";
    for (const std::string& s : scenario.setup.switches) out << " " << s;
    out << "\n--- hub.ini\n" << result.hubText << "--- DRAV.ini\n" << scenario.setup.configText;
    const auto show = [&out](const char* what, const RunRecord& run) {
        out << "--- " << what << ": exit " << run.exitCode << "\n" << run.errors;
        if (!run.resultLogs.empty()) out << "--- its result log\n" << run.resultLogs.back();
        if (!run.trace.empty()) out << "--- its trace\n" << run.trace;
    };
    show("faulty run", result.run);
    if (result.recoveryTried) {
        out << "--- hub.ini of the clean run after it\n" << result.recoveryHubText;
        show("clean run after it", result.recovery);
    }
    for (const SecondRunResult& second : result.secondRuns) {
        // A second run may have several steps, each printed with its own hub text.
        for (const SituationRun& step : second.runs) {
            const std::string what = std::string(SecondRunName(second.situation)) + ": " + step.label +
                                     (step.refusingStore ? " (the store refuses writes)" : "");
            out << "--- hub.ini of " << what << "\n" << step.hubText;
            show(what.c_str(), step.run);
        }
    }
    out << "--- verdict: " << (result.problems.empty() ? "kept every promise" : "VIOLATION") << "\n";
    for (const std::string& problem : result.problems) out << "  " << problem << "\n";
}

}  // namespace nuv::reliability
