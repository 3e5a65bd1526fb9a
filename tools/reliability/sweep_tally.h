// The fault sweep's table: what it tried, by scenario and by fault, and
// every run that broke a promise with the command that replays it alone.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "reliability/fault_sweep.h"

namespace nuv::reliability {

struct SweepCounts {
    uint32_t sites = 0;
    uint32_t runs = 0;
    uint32_t falseSuccesses = 0;   // exit 0, or "up to date", of a device that does not hold the image
    uint32_t notEnded = 0;         // a silent run the program did not close itself
    uint32_t notRecovered = 0;     // the clean run after a failure did not recover the device
    uint32_t violations = 0;       // runs with any problem, those above included

    void Add(const CaseResult& result);
};

struct SweepViolation {
    std::string scenario;   // key
    std::string rule;
    bool replugged = false;
    std::string firstProblem;
};

class SweepTally {
public:
    void AddScenario(const SweepScenario& scenario, uint32_t sites);
    void Add(const SweepScenario& scenario, SweepFault fault, const CaseResult& result);
    // A clean run that did not end as the scenario says.
    void AddCleanProblem(const SweepScenario& scenario, const std::string& problem);
    bool Clean() const { return total_.violations == 0 && cleanProblems_.empty(); }

    void Print(std::ostream& out, const std::string& self, double seconds) const;

private:
    std::vector<std::string> order_;                // scenario keys
    std::map<std::string, std::string> names_;
    std::map<std::string, SweepCounts> byScenario_;
    std::map<SweepFault, SweepCounts> byFault_;
    SweepCounts total_;
    uint32_t recoveryRuns_ = 0;
    std::vector<SweepViolation> violations_;
    std::vector<std::string> cleanProblems_;
};

// The command that replays one case alone.
std::string ReplayCommand(const std::string& self, const std::string& scenario, const std::string& rule, bool replugged);

}  // namespace nuv::reliability
