#include "reliability/sweep_tally.h"

#include <cstdio>

namespace nuv::reliability {

namespace {

void Header(std::ostream& out, const char* first) {
    char line[160];
    std::snprintf(line, sizeof line, "  %-40s %6s %6s %8s %8s %10s %10s\n", first, "sites", "runs", "false", "did not",
                  "devices not", "any");
    out << line;
    std::snprintf(line, sizeof line, "  %-40s %6s %6s %8s %8s %10s %10s\n", "", "", "", "success", "end", "recovered",
                  "violation");
    out << line;
}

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

void SweepCounts::Add(const CaseResult& result) {
    ++runs;
    if (result.verdict.falseSuccess || result.verdict.falseUpToDate) ++falseSuccesses;
    if (!result.verdict.ended) ++notEnded;
    if (result.recoveryTried && !result.recovered) ++notRecovered;
    if (!result.problems.empty()) ++violations;
}

void SweepTally::AddScenario(const SweepScenario& scenario, uint32_t sites) {
    order_.push_back(scenario.key);
    names_[scenario.key] = scenario.name;
    byScenario_[scenario.key].sites = sites;
    total_.sites += sites;
}

void SweepTally::Add(const SweepScenario& scenario, SweepFault fault, const CaseResult& result) {
    byScenario_[scenario.key].Add(result);
    byFault_[fault].Add(result);
    total_.Add(result);
    if (result.recoveryTried) ++recoveryRuns_;
    if (!result.problems.empty())
        violations_.push_back({scenario.key, result.rule, result.replugged, result.problems.front()});
}

void SweepTally::AddCleanProblem(const SweepScenario& scenario, const std::string& problem) {
    cleanProblems_.push_back(scenario.key + ": run without faults: " + problem);
}

void SweepTally::Print(std::ostream& out, const std::string& self, double seconds) const {
    out << "Fault sweep: " << order_.size() << " scenarios, " << total_.sites << " request sites, "
        << total_.runs << " runs with one fault each, " << recoveryRuns_ << " clean runs after a failure\n";
    Header(out, "scenario");
    for (const std::string& key : order_) Row(out, names_.at(key), byScenario_.at(key), true);
    Row(out, "all scenarios", total_, true);
    Header(out, "fault at the request");
    for (SweepFault fault : AllSweepFaults())
        if (byFault_.count(fault)) Row(out, SweepFaultName(fault), byFault_.at(fault), false);
    Figure(out, "false successes (must be 0)", total_.falseSuccesses);
    Figure(out, "runs that did not end (must be 0)", total_.notEnded);
    Figure(out, "devices not recovered (must be 0)", total_.notRecovered);
    Figure(out, "runs with any violation (must be 0)", total_.violations);
    char time[64];
    std::snprintf(time, sizeof time, "%.1f s, %.0f ms per run", seconds,
                  total_.runs + recoveryRuns_ ? 1000.0 * seconds / (total_.runs + recoveryRuns_) : 0.0);
    out << "Took " << time << "\n";
    for (const std::string& problem : cleanProblems_) out << "CLEAN RUN " << problem << "\n";
    for (const SweepViolation& v : violations_)
        out << "VIOLATION " << v.scenario << ", " << v.rule << (v.replugged ? " (plugged in again)" : "") << ": "
            << v.firstProblem << "\n    " << ReplayCommand(self, v.scenario, v.rule, v.replugged) << "\n";
}

std::string ReplayCommand(const std::string& self, const std::string& scenario, const std::string& rule, bool replugged) {
    return self + " --scenario=" + scenario + " --rule=\"" + rule + "\"" + (replugged ? " --replug" : "");
}

}  // namespace nuv::reliability
