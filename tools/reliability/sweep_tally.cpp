/*
 * Tallies the fault sweep's results and prints them as fixed-width tables, followed by one replay
 * command for each violation. AddScenario registers a scenario's key, name and site count. Add and
 * AddUnfaulted then fold each CaseResult into the per-scenario, per-fault and total counts, and
 * AddSecondRuns files its second runs by situation. Garbled-record runs keep counts of their own
 * that never reach the totals. Print reads all of this state once the sweep is done.
 */
#include "reliability/sweep_tally.h"

#include <cstdio>

namespace nuv::reliability {

namespace {

// Builds the command that replays one file-fault case alone. The site name is quoted so the shell
// passes it as one argument.
std::string FileReplayCommand(const std::string& self, const std::string& scenario, const FileFaultPlan& plan,
                              bool secondRuns) {
    return self + " --files --scenario=" + scenario + " --file-site=\"" + plan.site.Name() +
           "\" --file-fault=" + FileFaultOption(plan.fault) + (secondRuns ? " --second-runs" : "");
}

// The two-line heading's column widths (40, 6, 6, 8, 8, 10, 10) follow Row's format, so each
// heading sits over its figures.
void Header(std::ostream& out, const char* first) {
    char line[160];
    std::snprintf(line, sizeof line, "  %-40s %6s %6s %8s %8s %10s %10s\n", first, "sites", "runs", "false", "did not",
                  "devices not", "any");
    out << line;
    std::snprintf(line, sizeof line, "  %-40s %6s %6s %8s %8s %10s %10s\n", "", "", "", "success", "end", "recovered",
                  "violation");
    out << line;
}

// The sites column is a string so fault rows can leave it blank: a fault name is not tied to a
// number of sites.
void Row(std::ostream& out, const std::string& label, const SweepCounts& c, bool sites) {
    char line[200];
    const std::string siteText = sites ? std::to_string(c.sites) : "";
    std::snprintf(line, sizeof line, "  %-40s %6s %6u %8u %8u %10u %10u\n", label.c_str(), siteText.c_str(), c.runs,
                  c.falseSuccesses, c.notEnded, c.notRecovered, c.violations);
    out << line;
}

void Figure(std::ostream& out, const char* label, uint32_t value) {
    char line[120];
    std::snprintf(line, sizeof line, "  %-48s %6u\n", label, value);
    out << line;
}

}  // namespace

// A run with several problems adds one to violations. notRecovered counts only when a recovery run
// was tried.
void SweepCounts::Add(const CaseResult& result) {
    ++runs;
    if (result.verdict.falseSuccess || result.verdict.falseUpToDate) ++falseSuccesses;
    if (!result.verdict.ended) ++notEnded;
    if (result.recoveryTried && !result.recovered) ++notRecovered;
    if (!result.problems.empty()) ++violations;
}

// Unlike SweepCounts, a result with recovered false counts as not recovered with no check of
// whether recovery was tried. runs adds every program run the case made.
void SecondRunCounts::Add(const SecondRunResult& result) {
    ++cases;
    runs += static_cast<uint32_t>(result.runs.size());
    if (result.falseSuccess) ++falseSuccesses;
    if (result.downgrade) ++downgrades;
    if (result.notEnded) ++notEnded;
    if (!result.recovered) ++notRecovered;
    if (!result.problems.empty()) ++violations;
}

namespace {

// The clean run after a failure is the same device's second run.
SecondRunResult SameDeviceRun(const CaseResult& result) {
    // Stands for exactly one run. The rfind at position 0 is a prefix test, so only problems of
    // the clean run after the failure are carried over.
    SecondRunResult same;
    same.runs.resize(1);
    same.falseSuccess = result.recoveryFalseSuccess;
    same.notEnded = !result.recoveryEnded;
    same.recovered = result.recovered;
    for (const std::string& problem : result.problems)
        if (problem.rfind("clean run after it: ", 0) == 0) same.problems.push_back(problem);
    return same;
}

}  // namespace

// Call this once per key: a second call would print the scenario's row twice and add its sites to
// the total again.
void SweepTally::AddScenario(const SweepScenario& scenario, uint32_t sites) {
    order_.push_back(scenario.key);
    names_[scenario.key] = scenario.name;
    byScenario_[scenario.key].sites = sites;
    total_.sites += sites;
}

void SweepTally::Add(const SweepScenario& scenario, const std::string& faultName, const CaseResult& result) {
    // faultOrder_ keeps fault names in the order they were first seen, so the fault table prints
    // in sweep order rather than the map's sorted order.
    if (!byFault_.count(faultName)) faultOrder_.push_back(faultName);
    byFault_[faultName].Add(result);
    // A faulted run is counted in both the scenario table and the fault table.
    AddUnfaulted(scenario, result);
}

// The counts go only to garbled_, never to total_. The violation keeps just the record, the
// printable value, the situation and the first problem.
void SweepTally::AddGarbled(const SweepScenario& scenario, const GarbledCase& garbled) {
    garbled_.Add(garbled.result);
    if (!garbled.result.problems.empty())
        violations_.push_back({scenario.key, "", std::nullopt, false, false, true,
                               garbled.record + "=\"" + Printable(garbled.value) + "\", " +
                                   SecondRunName(garbled.result.situation) + ": " + garbled.result.problems.front()});
}

// The violation records secondRuns_ as it stands now, so its replay command adds --second-runs
// once any result has brought second runs.
void SweepTally::AddUnfaulted(const SweepScenario& scenario, const CaseResult& result) {
    byScenario_[scenario.key].Add(result);
    total_.Add(result);
    if (result.recoveryTried) ++recoveryRuns_;
    AddSecondRuns(result);
    if (!result.problems.empty())
        violations_.push_back(
            {scenario.key, result.rule, result.fileFault, result.replugged, secondRuns_, false, result.problems.front()});
}

void SweepTally::AddSecondRuns(const CaseResult& result) {
    // Until some result brings second runs, nothing is tallied here. From then on, each tried
    // recovery is also counted as the same-device situation.
    if (!secondRuns_ && result.secondRuns.empty()) return;
    secondRuns_ = true;
    if (result.recoveryTried) {
        const SecondRunResult same = SameDeviceRun(result);
        bySituation_[SecondRun::SameDevice].Add(same);
        allSecond_.Add(same);
    }
    for (const SecondRunResult& second : result.secondRuns) {
        bySituation_[second.situation].Add(second);
        allSecond_.Add(second);
    }
}

void SweepTally::PrintSecondRuns(std::ostream& out) const {
    out << "Second runs after a failure, by situation\n";
    char line[200];
    std::snprintf(line, sizeof line, "  %-44s %6s %6s %7s %6s %7s %9s %9s\n", "situation", "after", "runs", "false",
                  "down-", "did not", "devices not", "any");
    out << line;
    std::snprintf(line, sizeof line, "  %-44s %6s %6s %7s %6s %7s %9s %9s\n", "", "fails", "", "success", "grades",
                  "end", "recovered", "violation");
    out << line;
    const auto row = [&](const std::string& label, const SecondRunCounts& c) {
        std::snprintf(line, sizeof line, "  %-44s %6u %6u %7u %6u %7u %11u %9u\n", label.c_str(), c.cases, c.runs,
                      c.falseSuccesses, c.downgrades, c.notEnded, c.notRecovered, c.violations);
        out << line;
    };
    // Only situations that actually occurred get a row, and they come in AllSecondRuns order.
    for (SecondRun situation : AllSecondRuns())
        if (bySituation_.count(situation)) row(SecondRunName(situation), bySituation_.at(situation));
    row("all second runs", allSecond_);
    Figure(out, "second runs' false successes (must be 0)", allSecond_.falseSuccesses);
    Figure(out, "second runs' downgrades (must be 0)", allSecond_.downgrades);
    Figure(out, "second runs that did not end (must be 0)", allSecond_.notEnded);
    Figure(out, "devices not recovered after them (must be 0)", allSecond_.notRecovered);
}

void SweepTally::AddCleanProblem(const SweepScenario& scenario, const std::string& problem) {
    cleanProblems_.push_back(scenario.key + ": run without faults: " + problem);
}

void SweepTally::Print(std::ostream& out, const std::string& self, double seconds) const {
    out << (files_ ? "File-fault sweep: " : "Fault sweep: ") << order_.size() << " scenarios, " << total_.sites
        << (files_ ? " file operations, " : " request sites, ") << total_.runs << " runs with one fault each, "
        << recoveryRuns_ << " clean runs after a failure";
    // allSecond_.runs includes one same-device run per recovery, so those are subtracted here. For
    // example, 10 recoveries and 25 second runs in all print 15.
    if (secondRuns_) out << ", " << allSecond_.runs - recoveryRuns_ << " runs in the other situations after them";
    out << "\n";
    Header(out, "scenario");
    for (const std::string& key : order_) Row(out, names_.at(key), byScenario_.at(key), true);
    Row(out, "all scenarios", total_, true);
    Header(out, files_ ? "fault at the file operation" : "fault at the request");
    for (const std::string& fault : faultOrder_) Row(out, fault, byFault_.at(fault), false);
    Figure(out, "false successes (must be 0)", total_.falseSuccesses);
    Figure(out, "runs that did not end (must be 0)", total_.notEnded);
    Figure(out, "devices not recovered (must be 0)", total_.notRecovered);
    Figure(out, "runs with any violation (must be 0)", total_.violations);
    if (secondRuns_) PrintSecondRuns(out);
    if (garbled_.cases != 0) {
        out << "A cut update's records, cut short or garbled: " << garbled_.cases << " runs after them ("
            << garbled_.runs << " with the plain runs)\n";
        Figure(out, "their false successes (must be 0)", garbled_.falseSuccesses);
        Figure(out, "their downgrades (must be 0)", garbled_.downgrades);
        Figure(out, "their runs that did not end (must be 0)", garbled_.notEnded);
        Figure(out, "devices not recovered (must be 0)", garbled_.notRecovered);
    }
    // Each program run is counted once. The guard on allRuns avoids dividing by zero: 12.0 s over
    // 4000 runs prints 3 ms per run.
    const uint32_t allRuns =
        total_.runs + recoveryRuns_ + (secondRuns_ ? allSecond_.runs - recoveryRuns_ : 0) + garbled_.runs;
    char time[64];
    std::snprintf(time, sizeof time, "%.1f s, %.0f ms per run", seconds, allRuns ? 1000.0 * seconds / allRuns : 0.0);
    out << "Took " << time << "\n";
    for (const std::string& problem : cleanProblems_) out << "CLEAN RUN " << problem << "\n";
    for (const SweepViolation& v : violations_) {
        // A garbled case is replayed with --garbled and the scenario, since it has no rule or
        // fault to name.
        if (v.garbled) {
            out << "VIOLATION " << v.scenario << ", " << v.firstProblem << "\n    " << self
                << " --files --garbled --scenarios=" << v.scenario << "\n";
            continue;
        }
        // The case is labelled by its file fault (site and fault), otherwise by its rule, and "no
        // fault" when the rule is empty.
        out << "VIOLATION " << v.scenario << ", "
            << (v.fileFault ? v.fileFault->site.Name() + ", " + FileFaultName(v.fileFault->fault)
                            : v.rule.empty() ? "no fault" : v.rule)
            << (v.replugged ? " (plugged in again)" : "") << ": " << v.firstProblem << "\n    "
            << (v.fileFault ? FileReplayCommand(self, v.scenario, *v.fileFault, v.secondRuns)
                            : ReplayCommand(self, v.scenario, v.rule, v.replugged, v.secondRuns))
            << "\n";
    }
}

std::string ReplayCommand(const std::string& self, const std::string& scenario, const CaseResult& result,
                          bool secondRuns) {
    // Results from a file fault are replayed by site and fault; all others by rule and replug.
    if (result.fileFault) return FileReplayCommand(self, scenario, *result.fileFault, secondRuns);
    return ReplayCommand(self, scenario, result.rule, result.replugged, secondRuns);
}

std::string ReplayCommand(const std::string& self, const std::string& scenario, const std::string& rule, bool replugged,
                          bool secondRuns) {
    // An empty rule is passed as "none" so the --rule argument is never blank.
    return self + " --scenario=" + scenario + " --rule=\"" + (rule.empty() ? "none" : rule) + "\"" +
           (replugged ? " --replug" : "") +
           (secondRuns ? " --second-runs" : "");
}

}  // namespace nuv::reliability
