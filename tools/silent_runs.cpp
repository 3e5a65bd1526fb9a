// Runs the program silently ("/S", no docking) on generated set-ups and
// checks that each run ends by itself with a documented exit code whose
// result log says so; exits 1 if any does not.
//
//   silent_runs [--runs=N] [--first-seed=S]   N set-ups from seed S (300 from 1)
//   silent_runs --seed=S [--keep]             replay one set-up and show everything
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "reliability/run_verdict.h"
#include "reliability/silent_configuration.h"

namespace {

using namespace nuv::reliability;

// Defaults sweep 300 set-ups from seed 1; a replay seed switches to a single run.
struct Options {
    uint32_t runs = 300;
    uint32_t firstSeed = 1;
    std::optional<uint32_t> replay;
    bool keep = false;
};

// The prefix must match at the start; digits are read in base 10 and anything unparsable gives 0,
// yet the argument still counts as read.
bool Number(const std::string& arg, const std::string& name, uint32_t& value) {
    if (arg.rfind(name, 0) != 0) return false;
    value = static_cast<uint32_t>(std::strtoul(arg.c_str() + name.size(), nullptr, 10));
    return true;
}

// A later argument overrides an earlier one; --keep is accepted in a sweep but only Replay uses
// it, and an unknown argument makes main return 2.
bool ReadOptions(int argc, char* argv[], Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        uint32_t seed = 0;
        if (Number(arg, "--runs=", options.runs) || Number(arg, "--first-seed=", options.firstSeed)) continue;
        if (Number(arg, "--seed=", seed)) {
            options.replay = seed;
        } else if (arg == "--keep") {
            options.keep = true;
        } else {
            std::cerr << "silent_runs: unknown argument " << arg << "\n"
                      << "usage: silent_runs [--runs=N] [--first-seed=S] | --seed=S [--keep]\n";
            return false;
        }
    }
    return true;
}

// Gives " [a] [b]" for two traits, or an empty string.
std::string Traits(const SilentSetup& setup) {
    std::string text;
    for (const std::string& trait : setup.traits) text += " [" + trait + "]";
    return text;
}

// Uses the same folder name and steps as the sweep does for this seed, then prints the switches,
// both ini texts, exit code, errors and only the last result log.
int Replay(uint32_t seed, bool keep) {
    const SilentSetup setup = DrawSilentSetup(seed);
    RunFolder folder("silent-" + std::to_string(seed));
    const RunRecord run = RunProgramInFolder(folder.path(), setup.run);
    const std::vector<std::string> problems = SilentRunProblems(run, setup.codesMappedToThree);
    std::cout << "Seed " << seed << ":" << Traits(setup) << "\n--- switches:";
    for (const std::string& s : setup.run.switches) std::cout << " " << s;
    std::cout << "\n--- hub.ini\n" << setup.run.hubText << "--- DRAV.ini\n" << setup.run.configText;
    std::cout << "--- exit " << run.exitCode << "\n" << run.errors;
    if (!run.resultLogs.empty()) std::cout << "--- result log\n" << run.resultLogs.back();
    for (const std::string& problem : problems) std::cout << "  " << problem << "\n";
    std::cout << (problems.empty() ? "ended as documented\n" : "VIOLATION\n");
    // Keep is called only with --keep.
    if (keep) {
        folder.Keep();
        std::cout << "--- files kept in " << folder.path() << "\n";
    }
    // Returns 1 when the run broke any rule, so a replay can be scripted like a sweep.
    return problems.empty() ? 0 : 1;
}

// Runs seeds firstSeed to firstSeed + runs - 1 in order, tallying exit codes, runs that did not
// close by themselves, the longest virtual time and the seeds with problems.
int Sweep(const Options& options, const std::string& self) {
    const auto start = std::chrono::steady_clock::now();
    // The map keeps codes in ascending order for the summary.
    std::map<uint32_t, uint32_t> byCode;
    uint32_t notEnded = 0;
    uint64_t longest = 0;
    uint32_t longestSeed = 0;
    std::vector<uint32_t> violations;
    for (uint32_t i = 0; i < options.runs; ++i) {
        const uint32_t seed = options.firstSeed + i;
        const SilentSetup setup = DrawSilentSetup(seed);
        RunFolder folder("silent-" + std::to_string(seed));
        const RunRecord run = RunProgramInFolder(folder.path(), setup.run);
        ++byCode[run.exitCode];
        if (!ProgramClosedItself(run)) ++notEnded;
        // The strict comparison keeps the earlier seed on a tie.
        if (const uint64_t ms = VirtualMsOf(run); ms > longest) {
            longest = ms;
            longestSeed = seed;
        }
        const std::vector<std::string> problems = SilentRunProblems(run, setup.codesMappedToThree);
        if (problems.empty()) continue;
        violations.push_back(seed);
        std::cout << "seed " << seed << Traits(setup) << ":";
        for (const std::string& problem : problems) std::cout << " " << problem << ";";
        // endl flushes, so each violation shows while a long sweep is still running.
        std::cout << std::endl;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

    std::printf("Silent runs (/S, no docking) on generated set-ups: seeds %u to %u\n", options.firstSeed,
                options.firstSeed + options.runs - 1);
    std::printf("  %-46s %6u\n", "runs", options.runs);
    for (const auto& [code, count] : byCode) std::printf("  %-46s %6u\n", ("exit " + std::to_string(code)).c_str(), count);
    std::printf("  %-46s %6u\n", "runs that did not end by themselves (must be 0)", notEnded);
    std::printf("  %-46s %6zu\n", "runs with any violation (must be 0)", violations.size());
    std::printf("  longest run: %.1f s of virtual time (seed %u)\n", static_cast<double>(longest) / 1000.0, longestSeed);
    std::printf("Took %.1f s\n", took.count());
    // Each violating seed is printed with argv[0] and --seed=, ready to paste as a replay.
    for (uint32_t seed : violations) std::cout << "VIOLATION seed " << seed << ": " << self << " --seed=" << seed << "\n";
    // Only the violations decide the exit code: 0 when there are none, else 1.
    return violations.empty() ? 0 : 1;
}

}  // namespace

// Exit codes: 2 for bad arguments, otherwise the replay's or the sweep's result.
int main(int argc, char* argv[]) {
    Options options;
    if (!ReadOptions(argc, argv, options)) return 2;
    if (options.replay) return Replay(*options.replay, options.keep);
    return Sweep(options, argv[0]);
}
