#include "reliability/fault_sweep.h"

#include <algorithm>

#include "reliability/traffic_reading.h"

namespace nuv::reliability {

namespace {

constexpr uint32_t kReplugAfterMs = 1000;
const char* const kDevice = "DEVICE1";

struct FaultFacts {
    SweepFault fault;
    const char* option;
    const char* name;
};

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

// A device that was unplugged is plugged in again and starts as its boot
// code decides: its application firmware when the page after the boot
// region holds one.
std::string ModeWhenPluggedIn(const std::vector<uint8_t>& flash) {
    constexpr size_t kApplication = 0x2000, kPage = 1024;
    if (flash.size() < kApplication + kPage) return "FLASH";
    const bool image = std::any_of(flash.begin() + kApplication, flash.begin() + kApplication + kPage,
                                   [](uint8_t b) { return b != 0xFF; });
    return image ? "APPLICATION" : "FLASH";
}

void AddProblems(std::vector<std::string>& to, const std::vector<std::string>& problems, const char* prefix) {
    for (const std::string& problem : problems) to.push_back(prefix + problem);
}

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
    return "";
}

const char* SweepFaultOption(SweepFault fault) {
    for (const FaultFacts& f : kFaults)
        if (f.fault == fault) return f.option;
    return "";
}

std::optional<SweepFault> SweepFaultNamed(const std::string& option) {
    for (const FaultFacts& f : kFaults)
        if (option == f.option) return f.fault;
    return std::nullopt;
}

std::optional<std::string> FaultRule(const RequestSite& site, SweepFault fault) {
    const std::string at = site.Rule() + " ";
    switch (fault) {
        case SweepFault::Fail: return at + "FAIL";
        case SweepFault::Ignore: return at + "IGNORE";
        case SweepFault::UnplugAfter:
        case SweepFault::UnplugAndBack: return at + "THENUNPLUG";
        case SweepFault::Stale:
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

RunRecord RunClean(const SweepScenario& scenario, const std::string& folder) {
    return RunProgramInFolder(folder, ScenarioRun(scenario, Traffic(), scenario.scene.flashBefore));
}

CaseResult RunCase(const SweepScenario& scenario, const std::string& rule, bool replugged, const std::string& folder) {
    CaseResult result;
    result.rule = rule;
    result.replugged = replugged;
    IniText fault = Traffic();
    fault.Set(kDevice, "FAULT1", rule);
    if (replugged) fault.Set(kDevice, "REPLUGAFTER", int64_t{kReplugAfterMs});
    RunSetup setup = ScenarioRun(scenario, fault, scenario.scene.flashBefore);
    result.hubText = setup.hubText;
    result.run = RunProgramInFolder(folder, setup);
    result.verdict = JudgeUpdateRun(scenario.scene, result.run);
    result.problems = result.verdict.problems;
    if (result.run.exitCode == 0 || result.run.exitCode == 35) return result;

    // The device as the failed run left it: still in the mode it was in,
    // or, when it was unplugged for good, plugged in again.
    std::string mode = LeftMode(result.run.traffic, 0);
    if (mode.empty() || mode == "ABSENT") mode = ModeWhenPluggedIn(result.run.flash);
    IniText asLeft;
    asLeft.Set(kDevice, "MODE", mode);
    RunSetup again = ScenarioRun(scenario, asLeft, result.run.flash);
    again.records = result.run.records;
    result.recoveryTried = true;
    result.recoveryHubText = again.hubText;
    result.recovery = RunProgramInFolder(folder, again);
    const RecoveryVerdict recovery = JudgeRecovery(scenario.scene, scenario.cleanExit, result.recovery);
    result.recovered = recovery.recovered;
    AddProblems(result.problems, recovery.problems, "clean run after it: ");
    return result;
}

void PrintCase(std::ostream& out, const SweepScenario& scenario, const CaseResult& result) {
    out << "Scenario " << scenario.key << " (" << scenario.name << "), FAULT1=" << result.rule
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
    out << "--- verdict: " << (result.problems.empty() ? "kept every promise" : "VIOLATION") << "\n";
    for (const std::string& problem : result.problems) out << "  " << problem << "\n";
}

}  // namespace nuv::reliability
