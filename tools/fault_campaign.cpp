// Runs the whole program on the simulated hub for many seeded random fault
// schedules and prints what it found; exits 1 if any run broke a promise.
//
//   fault_campaign [--runs=N] [--first-seed=S] [--list]   N schedules from seed S (1000 from 1),
//                                                          with --list one line per seed
//   fault_campaign --seed=S [--keep]             replay one seed and show everything
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "reliability/campaign.h"

namespace {

using namespace nuv::reliability;

// Starts as 1000 runs from seed 1; replay is filled only by --seed= and then makes main replay
// that one seed, so runs, firstSeed and list go unused.
struct Options {
    uint32_t runs = 1000;
    uint32_t firstSeed = 1;
    std::optional<uint32_t> replay;
    bool keep = false;
    bool list = false;   // one line per seed
};

// rfind with position 0 tests that arg starts with name; the rest is read as a decimal number, so
// "--runs=abc" gives 0. Returning true tells the caller this option was consumed.
bool Number(const std::string& arg, const std::string& name, uint32_t& value) {
    if (arg.rfind(name, 0) != 0) return false;
    value = static_cast<uint32_t>(std::strtoul(arg.c_str() + name.size(), nullptr, 10));
    return true;
}

bool ReadOptions(int argc, char* argv[], Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        uint32_t seed = 0;
        // The || stops at the first name that matches, and continue skips the other branches.
        if (Number(arg, "--runs=", options.runs) || Number(arg, "--first-seed=", options.firstSeed)) continue;
        if (Number(arg, "--seed=", seed)) {
            options.replay = seed;
        } else if (arg == "--keep") {
            options.keep = true;
        } else if (arg == "--list") {
            options.list = true;
        } else {
            std::cerr << "fault_campaign: unknown argument " << arg << "\n"
                      << "usage: fault_campaign [--runs=N] [--first-seed=S] [--list] | --seed=S [--keep]\n";
            return false;
        }
    }
    return true;
}

// Runs the single seed in a folder named after it and prints the full result; with keep the folder
// is marked with Keep and its path shown. Exits 0 only when the seed found no problems.
int Replay(uint32_t seed, bool keep) {
    RunFolder folder("campaign-seed-" + std::to_string(seed));
    const SeedResult result = RunSeed(seed, folder.path());
    PrintSeed(std::cout, result);
    if (keep) {
        folder.Keep();
        std::cout << "--- files kept in " << folder.path() << "\n";
    }
    return result.problems.empty() ? 0 : 1;
}

// Runs seeds firstSeed to firstSeed + runs - 1, e.g. --runs=3 --first-seed=10 runs 10, 11 and 12,
// each in its own folder. Problems are printed as each seed ends, flushed with endl; the exit code
// comes from the tally's violation count.
int Campaign(const Options& options, const std::string& self) {
    const auto start = std::chrono::steady_clock::now();
    CampaignTally tally;
    for (uint32_t i = 0; i < options.runs; ++i) {
        const uint32_t seed = options.firstSeed + i;
        RunFolder folder("campaign-" + std::to_string(seed));
        const SeedResult result = RunSeed(seed, folder.path());
        tally.Add(result);
        if (options.list) PrintSeedLine(std::cout, result);
        if (!result.problems.empty()) {
            std::cout << "seed " << seed << ":";
            for (const std::string& problem : result.problems) std::cout << " " << problem << ";";
            std::cout << std::endl;
        }
    }
    // A duration<double> with the default period counts seconds, which PrintTally receives as a
    // plain number.
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    PrintTally(std::cout, tally, options.firstSeed, self, took.count());
    return tally.violations == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    Options options;
    if (!ReadOptions(argc, argv, options)) return 2;
    // A --seed= anywhere on the line wins over the campaign options.
    if (options.replay) return Replay(*options.replay, options.keep);
    return Campaign(options, argv[0]);
}
