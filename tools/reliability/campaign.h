// The fault-schedule campaign: one run of the whole program per seed, each
// judged by what a user may believe of its exit code, and each failure
// followed by a clean run that must still update the device.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "reliability/fault_schedule.h"
#include "reliability/program_run.h"
#include "reliability/run_verdict.h"

namespace nuv::reliability {

struct SeedResult {
    FaultSchedule schedule;
    std::string hubText;
    std::string configText;
    RunRecord run;
    Verdict verdict;
    bool recoveryTried = false;   // the run failed, so a clean run followed
    bool recovered = false;       // and it updated the device, verified
    RunRecord recovery;
    std::vector<std::string> problems;   // the run's and the recovery's
};

// Runs the schedule of one seed in the folder (which must exist).
SeedResult RunSeed(uint32_t seed, const std::string& folder);

struct CampaignTally {
    uint32_t runs = 0;
    std::map<uint32_t, uint32_t> byExitCode;
    uint32_t falseSuccesses = 0;
    uint32_t notEnded = 0;
    uint32_t violations = 0;            // runs with any problem, the two above included
    uint32_t failedWithImage = 0;       // failure reported although the flash holds the image
    uint32_t recoveryTried = 0;
    uint32_t recovered = 0;
    std::map<std::string, uint32_t> faultsDrawn;
    std::vector<uint32_t> violatingSeeds;

    void Add(const SeedResult& result);
};

// The campaign's table, with a replay command for every violating seed.
void PrintTally(std::ostream& out, const CampaignTally& tally, uint32_t firstSeed, const std::string& replay,
                double seconds);

// One line: the seed, the family, the exit codes and the faults drawn.
void PrintSeedLine(std::ostream& out, const SeedResult& result);

// Everything about one seed's run, for a replay.
void PrintSeed(std::ostream& out, const SeedResult& result);

}  // namespace nuv::reliability
