// The fault sweep's table: what it tried, by scenario and by fault, and
// every run that broke a promise with the command that replays it alone.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "reliability/fault_sweep.h"
#include "reliability/garbled_records.h"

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

// The second runs of one situation after failures.
struct SecondRunCounts {
    uint32_t cases = 0;            // failing runs it followed
    uint32_t runs = 0;             // program runs it made (a plain run after a second one included)
    uint32_t falseSuccesses = 0;   // exit 0, or "up to date", where the flash is not what it says
    uint32_t downgrades = 0;       // a readable newer firmware written over
    uint32_t notEnded = 0;
    uint32_t notRecovered = 0;     // the device did not end with its right firmware
    uint32_t violations = 0;

    void Add(const SecondRunResult& result);
};

struct SweepViolation {
    std::string scenario;   // key
    std::string rule;
    std::optional<FileFaultPlan> fileFault;
    bool replugged = false;
    bool secondRuns = false;
    bool garbled = false;   // a run after a garbled record, not a faulty run
    std::string firstProblem;
};

class SweepTally {
public:
    // files: the faults befall file operations, not requests.
    explicit SweepTally(bool files = false) : files_(files) {}
    void AddScenario(const SweepScenario& scenario, uint32_t sites);
    // faultName: SweepFaultName or FileFaultName.
    void Add(const SweepScenario& scenario, const std::string& faultName, const CaseResult& result);
    // The scenario's run without faults, when it fails by itself (a refusal).
    void AddUnfaulted(const SweepScenario& scenario, const CaseResult& result);
    // A run after the state a cut update left, with a record garbled.
    void AddGarbled(const SweepScenario& scenario, const GarbledCase& garbled);
    // A clean run that did not end as the scenario says.
    void AddCleanProblem(const SweepScenario& scenario, const std::string& problem);
    bool Clean() const { return total_.violations == 0 && garbled_.violations == 0 && cleanProblems_.empty(); }

    void Print(std::ostream& out, const std::string& self, double seconds) const;

private:
    void AddSecondRuns(const CaseResult& result);
    void PrintSecondRuns(std::ostream& out) const;

    std::vector<std::string> order_;                // scenario keys
    std::map<std::string, std::string> names_;
    std::map<std::string, SweepCounts> byScenario_;
    bool files_ = false;
    std::vector<std::string> faultOrder_;
    std::map<std::string, SweepCounts> byFault_;
    SecondRunCounts garbled_;
    SweepCounts total_;
    uint32_t recoveryRuns_ = 0;
    bool secondRuns_ = false;
    std::map<SecondRun, SecondRunCounts> bySituation_;
    SecondRunCounts allSecond_;
    std::vector<SweepViolation> violations_;
    std::vector<std::string> cleanProblems_;
};

// The command that replays one case alone.
std::string ReplayCommand(const std::string& self, const std::string& scenario, const std::string& rule, bool replugged,
                          bool secondRuns = false);
std::string ReplayCommand(const std::string& self, const std::string& scenario, const CaseResult& result,
                          bool secondRuns);

}  // namespace nuv::reliability
