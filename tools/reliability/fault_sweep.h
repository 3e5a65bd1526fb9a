// The fault sweep: for each scenario, every distinct request site of its
// clean run, and each single fault that can befall a request there; every
// run judged as the campaign judges it, and every failure followed by a clean
// run on the device as the faulty run left it, which must recover it.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "reliability/program_run.h"
#include "reliability/request_sites.h"
#include "reliability/run_verdict.h"
#include "reliability/second_runs.h"
#include "reliability/sweep_scenarios.h"

namespace nuv::reliability {

enum class SweepFault { Fail, Corrupt, Stale, UnplugAfter, UnplugAndBack, Ignore };

const std::vector<SweepFault>& AllSweepFaults();
const char* SweepFaultName(SweepFault fault);         // "fails all its tries", ...
const char* SweepFaultOption(SweepFault fault);       // "fail", "corrupt", ... for --fault=
std::optional<SweepFault> SweepFaultNamed(const std::string& option);

// The simulated hub's rule for the fault at the site, or none where the
// fault cannot befall that kind of request (a request without an answer
// has no stale answer).
std::optional<std::string> FaultRule(const RequestSite& site, SweepFault fault);

// The scenario's clean run, with its traffic record, and its verdict.
struct CleanRun {
    RunRecord run;
    std::vector<std::string> problems;    // it must end as the scenario says
    std::vector<TakenRequest> requests;   // the faults' targets: of the unit they befall
    std::vector<FileSite> fileSites;      // the file faults' targets
};
CleanRun RunClean(const SweepScenario& scenario, const std::string& folder);

struct CaseResult {
    std::string rule;          // FAULT1 of the faulty run; empty: the run without faults
    std::optional<FileFaultPlan> fileFault;   // or the fault at a file operation
    bool replugged = false;    // plugged in again after being unplugged
    std::string hubText;       // of the faulty run
    RunRecord run;
    Verdict verdict;
    bool recoveryTried = false;
    bool recovered = false;
    bool recoveryEnded = true;
    bool recoveryFalseSuccess = false;
    std::string recoveryHubText;
    RunRecord recovery;
    // With the second runs: every situation after a failure but the same
    // device again, which is the clean run above.
    std::vector<SecondRunResult> secondRuns;
    std::vector<std::string> problems;   // the faulty run's, the recovery's and the second runs'
};

// The description keys of a run with the fault (none for an empty rule).
IniText FaultKeys(const SweepScenario& scenario, const std::string& rule, bool replugged);

// One faulty run of the scenario and, after a failure, the clean run after
// it and, with secondRuns, the other situations' second runs.
CaseResult RunCase(const SweepScenario& scenario, const std::string& rule, bool replugged, const std::string& folder,
                   bool secondRuns = false, const std::optional<FileFaultPlan>& fileFault = std::nullopt);

// The scenario as the file-fault sweep runs it, in that folder: every file
// the program may write is written (the run report, the trace), and the
// records are files in the folder, as on Linux.
SweepScenario WithFileOutputs(const SweepScenario& scenario, const std::string& folder);

// A record the store holds that is no whole value any run writes: a cut
// that reached a value.
std::vector<std::string> StoreProblems(const RunRecord& run);

// Everything about one case, for a replay.
void PrintCase(std::ostream& out, const SweepScenario& scenario, const CaseResult& result);

}  // namespace nuv::reliability
