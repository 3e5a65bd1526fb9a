// Injects each single fault at every distinct request site of each
// scenario's clean run, judges every run and the clean run after each
// failure, and prints what it found; exits 1 if any run broke a promise.
// With --second-runs every failure is followed by the second runs of each
// situation a fleet meets (reliability/second_runs.h), and a scenario whose
// run without faults fails (a refusal) has that run followed too. With
// --files the faults befall the file operations instead of the requests
// (reliability/file_faults.h), and a cut update's records are garbled
// (reliability/garbled_records.h).
//
//   fault_sweep [--files] [--scenarios=K1,K2,...|--except=K1,...] [--sample=N] [--second-runs] [--list]   every site (N: every N-th of each scenario)
//   fault_sweep [--files] --sites [--scenarios=...]                                         the scenarios' sites
//   fault_sweep --files --garbled [--scenarios=...] [--list]                                only the garbled records
//   fault_sweep --scenario=K --rule="KIND #n EFFECT"|none [--replug] [--second-runs] [--keep]   replay one case
//   fault_sweep --files --scenario=K --file-site="CALL FILE #n" --file-fault=F [--second-runs] [--keep]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "reliability/fault_sweep.h"
#include "reliability/garbled_records.h"
#include "reliability/sweep_tally.h"

namespace {

using namespace nuv::reliability;

// The four replay strings are filled by their own options; a non-empty replayScenario, replayRule
// or fileSite makes main replay one case instead of sweeping.
struct Options {
    std::vector<std::string> scenarios;   // keys; empty: all
    std::vector<std::string> except;      // keys left out
    uint32_t sample = 1;
    bool list = false;
    bool sites = false;
    std::string replayScenario;
    std::string replayRule;
    bool replug = false;
    bool keep = false;
    bool secondRuns = false;
    bool files = false;
    bool garbledOnly = false;
    std::string fileSite;
    std::string fileFault;
};

// Matches the option name at the start of arg and hands back the rest as text, so "--scenario="
// and "--scenarios=" do not catch each other.
bool Value(const std::string& arg, const std::string& name, std::string& value) {
    if (arg.rfind(name, 0) != 0) return false;
    value = arg.substr(name.size());
    return true;
}

// Empty pieces are dropped: "a,,b," gives {"a", "b"}, and an empty text gives an empty list, which
// Chosen reads as no choice.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, ',');)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

// Returns the address of the switch's bool, or nullptr for any other text, so ReadOptions sets
// every switch in one branch.
bool* Flag(const std::string& arg, Options& options) {
    if (arg == "--replug") return &options.replug;
    if (arg == "--keep") return &options.keep;
    if (arg == "--list") return &options.list;
    if (arg == "--sites") return &options.sites;
    if (arg == "--second-runs") return &options.secondRuns;
    if (arg == "--files") return &options.files;
    if (arg == "--garbled") return &options.garbledOnly;
    return nullptr;
}

// A later option of the same name overwrites the earlier value; both --scenarios= and --except=
// may be given, and Chosen then uses only the first.
bool ReadOptions(int argc, char* argv[], Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string value;
        if (Value(arg, "--scenarios=", value)) {
            options.scenarios = Split(value);
        } else if (Value(arg, "--except=", value)) {
            options.except = Split(value);
        } else if (Value(arg, "--sample=", value)) {
            options.sample = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
            // Zero, or text that does not parse, becomes 1, so the i % sample in the site lists
            // never divides by zero.
            if (options.sample == 0) options.sample = 1;
        } else if (Value(arg, "--scenario=", options.replayScenario) || Value(arg, "--rule=", options.replayRule) ||
                   Value(arg, "--file-site=", options.fileSite) || Value(arg, "--file-fault=", options.fileFault)) {
            // Value has already stored the text in its options field, so nothing is left to do for
            // this argument.
            continue;
        } else if (bool* flag = Flag(arg, options)) {
            *flag = true;
        } else {
            std::cerr << "fault_sweep: unknown argument " << arg << "\n"
                      << "usage: fault_sweep [--files] [--scenarios=K1,K2,...|--except=K1,...] [--sample=N] [--second-runs] "
                         "[--list] | "
                         "[--files] --sites | --files --garbled | "
                         "--scenario=K --rule=\"KIND #n EFFECT\"|none [--replug] [--second-runs] [--keep] | "
                         "--files --scenario=K --file-site=\"CALL FILE #n\" --file-fault=F [--second-runs] [--keep]\n";
            return false;
        }
    }
    return true;
}

// The scenario of each key; empty, with a line, when one names none.
std::vector<const SweepScenario*> Named(const std::vector<SweepScenario>& all, const std::vector<std::string>& keys) {
    std::vector<const SweepScenario*> named;
    for (const std::string& key : keys) {
        const SweepScenario* s = FindScenario(all, key);
        if (s == nullptr) {
            std::cerr << "fault_sweep: no scenario " << key << "; the scenarios are:";
            for (const SweepScenario& known : all) std::cerr << " " << known.key;
            std::cerr << "\n";
            // Stops at the first unknown key and drops any scenarios found before it; callers read
            // an empty list as a failure whose reason is already printed.
            return {};
        }
        named.push_back(s);
    }
    return named;
}

// --scenarios picks exactly the named ones in the order given; otherwise every scenario not named
// by --except is kept, in the order of all.
std::vector<const SweepScenario*> Chosen(const std::vector<SweepScenario>& all, const Options& options) {
    std::vector<const SweepScenario*> chosen;
    if (!options.scenarios.empty()) return Named(all, options.scenarios);
    const std::vector<const SweepScenario*> left = Named(all, options.except);
    // Named returns empty on an unknown key, so a shorter list means --except named something
    // unknown; with no --except both sizes are 0 and every scenario is chosen.
    if (left.size() != options.except.size()) return {};
    for (const SweepScenario& s : all)
        if (std::find(left.begin(), left.end(), &s) == left.end()) chosen.push_back(&s);
    return chosen;
}

// The file fault the replay names, or none with the line that says why not.
std::optional<FileFaultPlan> ReplayedFileFault(const Options& options) {
    const std::optional<FileSite> site = FileSiteNamed(options.fileSite);
    const std::optional<FileFault> fault = FileFaultNamed(options.fileFault);
    if (!site || !fault) {
        std::cerr << "fault_sweep: a file-fault replay needs --file-site=\"CALL FILE #n\" (as the sweep prints it) and "
                     "--file-fault=";
        for (FileFault f : AllFileFaults()) std::cerr << FileFaultOption(f) << (f == AllFileFaults().back() ? "\n" : "|");
        return std::nullopt;
    }
    return FileFaultPlan{*site, *fault};
}

int Replay(const std::vector<SweepScenario>& all, const Options& options) {
    const SweepScenario* scenario = FindScenario(all, options.replayScenario);
    // A request replay needs --rule ("none" for a run without faults); a file replay needs no
    // rule, since its fault comes from --file-site and --file-fault.
    if (scenario == nullptr || (options.replayRule.empty() && !options.files)) {
        std::cerr << "fault_sweep: a replay needs --scenario=KEY of a known scenario and --rule=\"...\"\n";
        return 2;
    }
    RunFolder folder("sweep-" + scenario->key);
    CaseResult result;
    if (options.files) {
        const std::optional<FileFaultPlan> plan = ReplayedFileFault(options);
        if (!plan) return 2;
        // The scenario copy gets its file outputs in the run folder before the case runs with no
        // rule and no replug.
        const SweepScenario files = WithFileOutputs(*scenario, folder.path());
        result = RunCase(files, "", false, folder.path(), options.secondRuns, plan);
        // A run that never reached the named site is still judged and printed; the line only tells
        // the operator that no fault was injected.
        if (!result.run.fileFaultInjected) std::cout << "--- the run never came to " << plan->site.Name() << "\n";
    } else {
        // "none" becomes the empty rule, which RunCase runs without a fault.
        const std::string rule = options.replayRule == "none" ? "" : options.replayRule;
        result = RunCase(*scenario, rule, options.replug, folder.path(), options.secondRuns);
    }
    PrintCase(std::cout, *scenario, result);
    if (options.keep) {
        folder.Keep();
        std::cout << "--- files of the last run kept in " << folder.path() << "\n";
    }
    return result.problems.empty() ? 0 : 1;
}

// The sites of the scenario's clean run, every sample-th of them; the clean
// run itself must end as the scenario says.
std::vector<RequestSite> SitesOf(const SweepScenario& scenario, const std::string& folder, uint32_t sample,
                                 SweepTally& tally) {
    // Problems of the clean run go into the tally, but its requests still give the sites to sweep.
    const CleanRun clean = RunClean(scenario, folder);
    for (const std::string& problem : clean.problems) tally.AddCleanProblem(scenario, problem);
    const std::vector<RequestSite> all = RequestSites(clean.requests, scenario.scene);
    std::vector<RequestSite> sampled;
    // Keeps indices that are multiples of sample, starting at 0: with 7 sites and sample 3 the
    // sites at 0, 3 and 6 remain.
    for (size_t i = 0; i < all.size(); ++i)
        if (i % sample == 0) sampled.push_back(all[i]);
    return sampled;
}

// The file operations of the scenario's clean run, every sample-th of them.
std::vector<FileSite> FileSitesOf(const SweepScenario& scenario, const std::string& folder, uint32_t sample,
                                  SweepTally& tally) {
    // As SitesOf, but the sites are the file operations the clean run recorded, in their recorded
    // order.
    const CleanRun clean = RunClean(scenario, folder);
    for (const std::string& problem : clean.problems) tally.AddCleanProblem(scenario, problem);
    std::vector<FileSite> sampled;
    for (size_t i = 0; i < clean.fileSites.size(); ++i)
        if (i % sample == 0) sampled.push_back(clean.fileSites[i]);
    return sampled;
}

void PrintSites(const SweepScenario& scenario, const std::vector<RequestSite>& sites) {
    std::cout << scenario.key << " (" << scenario.name << "): " << sites.size() << " sites\n";
    // Each site is shown as the rule text that would select it, followed by where it was met.
    for (const RequestSite& site : sites) std::cout << "  " << site.Rule() << "   " << site.where << "\n";
}

// Names the case by its file fault, else by its rule, else "no fault". With --list every case gets
// one line of exit codes (the recovery run's after "then", each second-run situation's in turn); a
// case with problems also gets a command that replays it.
void Report(const SweepScenario& scenario, const CaseResult& result, const Options& options, const std::string& self) {
    const std::string fault = result.fileFault
                                  ? result.fileFault->site.Name() + ", " + FileFaultName(result.fileFault->fault)
                                  : result.rule.empty() ? "no fault" : result.rule;
    const std::string what = scenario.key + ", " + fault + (result.replugged ? " (plugged in again)" : "");
    if (options.list) {
        std::cout << what << ": exit " << result.run.exitCode
                  << (result.recoveryTried ? " then " + std::to_string(result.recovery.exitCode) : "");
        for (const SecondRunResult& second : result.secondRuns) {
            std::cout << "; " << SecondRunName(second.situation) << ":";
            for (const SituationRun& step : second.runs) std::cout << " " << step.run.exitCode;
        }
        std::cout << (result.problems.empty() ? "" : ", VIOLATION") << std::endl;
    }
    if (!result.problems.empty()) {
        std::cout << what << ":";
        for (const std::string& problem : result.problems) std::cout << " " << problem << ";";
        std::cout << "\n    " << ReplayCommand(self, scenario.key, result, options.secondRuns) << std::endl;
    }
}

void SweepScenarioSites(const SweepScenario& scenario, const std::vector<RequestSite>& sites, const Options& options,
                        const std::string& folder, const std::string& self, SweepTally& tally) {
    // A run that fails without any fault (a refusal) is followed as a faulty one is.
    if (options.secondRuns && scenario.cleanExit != 0 && scenario.faultUnit == 0) {
        const CaseResult result = RunCase(scenario, "", false, folder, true);
        tally.AddUnfaulted(scenario, result);
        Report(scenario, result, options, self);
    }
    for (const RequestSite& site : sites) {
        // Each sweep fault is tried at each site; FaultRule returns nothing where the fault does
        // not fit the site, and only UnplugAndBack runs with replug set.
        for (SweepFault fault : AllSweepFaults()) {
            const auto rule = FaultRule(site, fault);
            if (!rule) continue;
            const CaseResult result =
                RunCase(scenario, *rule, fault == SweepFault::UnplugAndBack, folder, options.secondRuns);
            tally.Add(scenario, SweepFaultName(fault), result);
            Report(scenario, result, options, self);
        }
    }
}

// Each fault that fits at each file operation of the scenario's clean run,
// then the scenario's garbled records.
void SweepFileSites(const SweepScenario& scenario, const std::vector<FileSite>& sites, const Options& options,
                    const std::string& folder, const std::string& self, SweepTally& tally) {
    // --garbled swaps in an empty site list, so only the garbled records below are run.
    for (const FileSite& site : options.garbledOnly ? std::vector<FileSite>{} : sites) {
        for (FileFault fault : AllFileFaults()) {
            if (!FileFaultFits(site.call, fault)) continue;
            const CaseResult result =
                RunCase(scenario, "", false, folder, options.secondRuns, FileFaultPlan{site, fault});
            tally.Add(scenario, FileFaultName(fault), result);
            Report(scenario, result, options, self);
        }
    }
    // Scenarios the garbled records do not apply to end after their file sites.
    if (!GarbledRecordsApply(scenario)) return;
    for (const GarbledCase& garbled : RunGarbledRecords(scenario, folder, options.sample)) {
        tally.AddGarbled(scenario, garbled);
        // A garbled case is printed only with --list or when it broke a promise; its value goes
        // through Printable before it is shown.
        if (options.list || !garbled.result.problems.empty()) {
            std::cout << scenario.key << ", " << garbled.record << "=\"" << Printable(garbled.value) << "\", "
                      << SecondRunName(garbled.result.situation) << ":";
            for (const SituationRun& step : garbled.result.runs) std::cout << " exit " << step.run.exitCode;
            for (const std::string& problem : garbled.result.problems) std::cout << "; " << problem;
            std::cout << std::endl;
        }
    }
}

// Each chosen scenario gets its own folder; in file mode the scenario is copied with its outputs
// in that folder before the clean run, so the sites and the faulty runs share it. An empty choice
// exits 2, the reason already printed.
int Sweep(const std::vector<SweepScenario>& all, const Options& options, const std::string& self) {
    const std::vector<const SweepScenario*> chosen = Chosen(all, options);
    if (chosen.empty()) return 2;
    const auto start = std::chrono::steady_clock::now();
    SweepTally tally(options.files);
    for (const SweepScenario* chosenScenario : chosen) {
        RunFolder folder("sweep-" + chosenScenario->key);
        const SweepScenario scenario =
            options.files ? WithFileOutputs(*chosenScenario, folder.path()) : *chosenScenario;
        if (options.files) {
            const std::vector<FileSite> sites = FileSitesOf(scenario, folder.path(), options.sample, tally);
            tally.AddScenario(scenario, static_cast<uint32_t>(sites.size()));
            // --sites only lists the file operations and goes on to the next scenario, without
            // running any fault.
            if (options.sites) {
                std::cout << scenario.key << " (" << scenario.name << "): " << sites.size() << " file operations\n";
                for (const FileSite& site : sites) std::cout << "  " << site.Name() << "\n";
                continue;
            }
            SweepFileSites(scenario, sites, options, folder.path(), self, tally);
            continue;
        }
        const std::vector<RequestSite> sites = SitesOf(scenario, folder.path(), options.sample, tally);
        tally.AddScenario(scenario, static_cast<uint32_t>(sites.size()));
        if (options.sites) {
            PrintSites(scenario, sites);
            continue;
        }
        SweepScenarioSites(scenario, sites, options, folder.path(), self, tally);
    }
    // A site listing prints no totals and always exits 0; otherwise the exit code is 0 only when
    // the tally is clean.
    if (options.sites) return 0;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    tally.Print(std::cout, self, took.count());
    return tally.Clean() ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    Options options;
    if (!ReadOptions(argc, argv, options)) return 2;
    const std::vector<SweepScenario> scenarios = SweepScenarios();
    // Any one of these three options selects a replay, and Replay reports what else it needs.
    if (!options.replayScenario.empty() || !options.replayRule.empty() || !options.fileSite.empty())
        return Replay(scenarios, options);
    return Sweep(scenarios, options, argv[0]);
}
