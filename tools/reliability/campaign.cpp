/*
 * Runs one seeded fault schedule through the whole program and tallies and prints the results.
 * When that run fails but ends, a second run without faults follows from the state the first left.
 * RunSeed draws the schedule, builds the scene, renders the hub and configuration texts and judges
 * the run; a recovery's problems are appended to the run's. CampaignTally::Add folds each
 * SeedResult into counters, and PrintTally turns them into the table with a replay command per
 * violating seed. PrintSeedLine and PrintSeed show one seed briefly or in full.
 */
#include "reliability/campaign.h"

#include <cstdio>

#include "app/outcome_table.h"

namespace nuv::reliability {

namespace {

std::string Situation(uint32_t code) {
    const Outcome* outcome = FindOutcome(code);
    // Empty when the code has no entry in the outcome table; PrintTally then prints the exit code
    // without a label.
    return outcome ? std::string(outcome->label) : "";
}

// After a failure the device is taken as the next run finds it: still in
// flash mode when the failed run changed its flash, else as it was. The
// next run has no faults and the scene's own configuration.
RunRecord RunAgainClean(const UpdateScene& scene, const RunRecord& failed, const std::string& folder) {
    IniText mode;
    if (failed.flash != scene.flashBefore) mode.Set("DEVICE1", "MODE", "FLASH");
    RunSetup setup = SilentUpdate(HubText(scene, mode), ConfigText(scene, {}), scene.image, failed.flash);
    // The failed run's records carry over, so the clean run starts from whatever the failed run
    // stored.
    setup.records = failed.records;
    return RunProgramInFolder(folder, setup);
}

void AddProblems(std::vector<std::string>& to, const std::vector<std::string>& problems, const char* prefix) {
    for (const std::string& problem : problems) to.push_back(prefix + problem);
}

void Row(std::ostream& out, const std::string& label, uint32_t value) {
    char line[160];
    // Labels are padded to 52 columns; snprintf cuts off a line longer than 159 characters.
    std::snprintf(line, sizeof line, "  %-52s %6u\n", label.c_str(), value);
    out << line;
}

}  // namespace

SeedResult RunSeed(uint32_t seed, const std::string& folder) {
    SeedResult result;
    result.schedule = DrawSchedule(seed);
    const UpdateScene scene = MakeScene(result.schedule.family, seed);
    result.hubText = HubText(scene, result.schedule.hub);
    result.configText = ConfigText(scene, result.schedule.config);
    result.run = RunProgramInFolder(folder, SilentUpdate(result.hubText, result.configText, scene.image, scene.flashBefore));
    result.verdict = JudgeUpdateRun(scene, result.run);
    result.problems = result.verdict.problems;
    // A recovery is tried only for a failed run that ended. A run that exited 0 or did not end
    // gets none, and recoveryTried stays false.
    if (result.run.exitCode != 0 && result.verdict.ended) {
        result.recoveryTried = true;
        result.recovery = RunAgainClean(scene, result.run, folder);
        // The expected exit code is passed as 0, where the fault sweep passes its scenario's clean
        // exit code.
        const RecoveryVerdict again = JudgeRecovery(scene, 0, result.recovery);
        result.recovered = again.recovered;
        // The recovery's problems join the run's own under a prefix, so a failed recovery also
        // counts as a violation in CampaignTally.
        AddProblems(result.problems, again.problems, "clean run after it: ");
    }
    return result;
}

void CampaignTally::Add(const SeedResult& result) {
    ++runs;
    // operator[] creates a zero count for a new exit code before incrementing it.
    ++byExitCode[result.run.exitCode];
    if (result.verdict.falseSuccess) ++falseSuccesses;
    if (!result.verdict.ended) ++notEnded;
    if (result.run.exitCode != 0 && result.verdict.flashUpdated) ++failedWithImage;
    if (result.recoveryTried) ++recoveryTried;
    if (result.recovered) ++recovered;
    // A run without faults adds to the "(no fault)" row, and one with three faults to three rows,
    // so these rows add up to at least runs.
    if (result.schedule.faults.empty()) ++faultsDrawn["(no fault)"];
    for (const std::string& fault : result.schedule.faults) ++faultsDrawn[fault];
    // Any problem, a recovery's included, marks the seed for a replay line.
    if (!result.problems.empty()) {
        ++violations;
        violatingSeeds.push_back(result.schedule.seed);
    }
}

void PrintTally(std::ostream& out, const CampaignTally& tally, uint32_t firstSeed, const std::string& replay,
                double seconds) {
    // With 10 runs from seed 100 this prints "seeds 100 to 109".
    out << "Fault-schedule campaign: seeds " << firstSeed << " to " << firstSeed + tally.runs - 1 << "\n";
    Row(out, "runs", tally.runs);
    for (const auto& [code, count] : tally.byExitCode) {
        const std::string situation = Situation(code);
        Row(out, "exit " + std::to_string(code) + (situation.empty() ? "" : " (" + situation + ")"), count);
    }
    Row(out, "false successes (must be 0)", tally.falseSuccesses);
    Row(out, "runs that did not end (must be 0)", tally.notEnded);
    Row(out, "runs with any violation (must be 0)", tally.violations);
    Row(out, "failures although the flash holds the image", tally.failedWithImage);
    Row(out, "failed runs updated by a clean run after them", tally.recovered);
    Row(out, "failed runs followed by a clean run", tally.recoveryTried);
    out << "Faults drawn (runs):\n";
    for (const auto& [fault, count] : tally.faultsDrawn) Row(out, fault, count);
    char time[64];
    std::snprintf(time, sizeof time, "%.1f s, %.0f ms per seed", seconds,
                  tally.runs ? 1000.0 * seconds / tally.runs : 0.0);
    out << "Took " << time << "\n";
    // Each violating seed gets the replay command followed by --seed=N, in the order the seeds
    // were added.
    for (uint32_t seed : tally.violatingSeeds) out << "VIOLATION seed " << seed << ": " << replay << " --seed=" << seed << "\n";
}

void PrintSeedLine(std::ostream& out, const SeedResult& result) {
    out << "seed " << result.schedule.seed << ": " << FamilyName(result.schedule.family) << ", exit "
        << result.run.exitCode;
    // Marks a failure whose flash nevertheless holds the image, the case counted as
    // failedWithImage.
    if (result.run.exitCode != 0 && result.verdict.flashUpdated) out << " (the flash holds the image)";
    if (result.recoveryTried) out << " then " << result.recovery.exitCode;
    out << ",";
    for (const std::string& fault : result.schedule.faults) out << " [" << fault << "]";
    out << "\n";
}

void PrintSeed(std::ostream& out, const SeedResult& result) {
    out << "Seed " << result.schedule.seed << ": " << FamilyName(result.schedule.family) << ", faults:";
    for (const std::string& fault : result.schedule.faults) out << " [" << fault << "]";
    out << "\n--- hub.ini\n" << result.hubText << "--- DRAV.ini\n" << result.configText;
    // Unlike the one-line summary, this shows each run's errors, last result log and trace.
    const auto show = [&out](const char* what, const RunRecord& run) {
        out << "--- " << what << ": exit " << run.exitCode << "\n" << run.errors;
        if (!run.resultLogs.empty()) out << "--- its result log\n" << run.resultLogs.back();
        if (!run.trace.empty()) out << "--- its trace\n" << run.trace;
    };
    show("run", result.run);
    if (result.recoveryTried) show("clean run after it", result.recovery);
    out << "--- verdict: " << (result.problems.empty() ? "kept every promise" : "VIOLATION") << "\n";
    for (const std::string& problem : result.problems) out << "  " << problem << "\n";
}

}  // namespace nuv::reliability
