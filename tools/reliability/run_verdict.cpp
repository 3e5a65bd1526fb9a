/*
 * Judges recorded runs of the update program against what a user may believe of them, collecting
 * one problem line per broken promise. SilentRunProblems checks how a run ended and its exit code,
 * with the result log checked through LogProblem. JudgeUpdateRun adds flash checks against the
 * scene's expected image and its unchanged ranges. JudgeDockingRun repeats those checks for each
 * docked unit and weighs the exit code and the "Success" logs against them. JudgeRecovery reuses
 * JudgeUpdateRun and adds whether a clean run brought the device back.
 */
#include "reliability/run_verdict.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "app/exit_code.h"

namespace nuv::reliability {

namespace {

// Splits on "\r\n" and strips trailing '\n' from each piece, so "A\r\nB\n" gives {"A", "B"}. A
// text ending in "\r\n" gives no empty last line, because start then equals the size and the loop
// stops.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && line.back() == '\n') line.pop_back();   // lines appended from "...\n"
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

// Returns an empty string when the last result log agrees with the outcome's row, and a problem
// line otherwise. An ErrorLine row accepts any log that has a non-empty line. Other rows need one
// of the row's lines to appear as a whole line, so "Success" does not match "Success!".
std::string LogProblem(const Outcome& outcome, const RunRecord& run) {
    if (outcome.log == ResultLog::None) return "";
    // A result log the file system refused is written to standard error instead.
    if (run.errors.find("Cannot write the result log ") != std::string::npos) return "";
    const std::string code = std::to_string(outcome.code);
    if (run.resultLogs.empty()) return "exit code " + code + " but no result log";
    const std::vector<std::string> lines = LinesOf(run.resultLogs.back());
    if (outcome.log == ResultLog::ErrorLine) {
        const bool text = std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return !l.empty(); });
        return text ? "" : "exit code " + code + " but an empty result log";
    }
    for (std::string_view wanted : outcome.Lines())
        if (std::find(lines.begin(), lines.end(), wanted) != lines.end()) return "";
    return "exit code " + code + " but the result log says \"" + (lines.empty() ? "" : lines.back()) + "\"";
}

// An undocumented exit code is always a problem. A documented one also has its result log checked,
// except when mappedToThree is set, where the log is not looked at.
void AddCodeProblems(std::vector<std::string>& problems, const RunRecord& run, bool mappedToThree) {
    const Outcome* outcome = FindOutcome(run.exitCode);
    if (!outcome) {
        problems.push_back("exit code " + std::to_string(run.exitCode) + " is not documented");
    } else if (!mappedToThree) {
        if (std::string problem = LogProblem(*outcome, run); !problem.empty()) problems.push_back(problem);
    }
}

// Prints the offset as at least five hex digits, so 0x3000 gives "... at 0x03000". snprintf cuts
// any text that does not fit the 96-byte buffer.
std::string AtAddress(const char* what, int64_t at) {
    char line[96];
    std::snprintf(line, sizeof line, "%s at 0x%05llX", what, static_cast<unsigned long long>(at));
    return line;
}

// Tests whether the end line starts with the time-limit marker; rfind from position 0 is a prefix
// test.
bool EndedAtTimeLimit(const RunRecord& run) { return run.endLine.rfind("simulation: ENDAFTER=", 0) == 0; }

// Counts the result logs holding a whole line "Success", each log at most once however many such
// lines it has.
uint32_t SuccessLogs(const RunRecord& run) {
    uint32_t count = 0;
    for (const std::string& log : run.resultLogs) {
        const std::vector<std::string> lines = LinesOf(log);
        if (std::find(lines.begin(), lines.end(), "Success") != lines.end()) ++count;
    }
    return count;
}

}  // namespace

std::vector<std::string> SilentRunProblems(const RunRecord& run, bool mappedToThree) {
    std::vector<std::string> problems;
    // A power cut counts as an ending, so a run cut by a file fault is not reported for stopping.
    if (!EndedByItselfOrCut(run)) problems.push_back("did not end by itself: " + run.endLine);
    AddCodeProblems(problems, run, mappedToThree);
    return problems;
}

bool EndedByItselfOrCut(const RunRecord& run) { return ProgramClosedItself(run) || run.powerCut; }

Verdict JudgeUpdateRun(const UpdateScene& scene, const RunRecord& run) {
    Verdict verdict;
    verdict.ended = EndedByItselfOrCut(run);
    verdict.problems = SilentRunProblems(run);
    const auto size = static_cast<uint32_t>(scene.flashBefore.size());
    // A flash of the wrong size cannot be compared byte for byte, so the run is judged on that
    // alone: exit 0 counts as a false success and no range checks follow.
    if (run.flash.size() != scene.flashBefore.size()) {
        verdict.problems.push_back("the flash file holds " + std::to_string(run.flash.size()) + " bytes");
        verdict.falseSuccess = run.exitCode == 0;
        return verdict;
    }
    // FirstDifference gives a negative value when the range matches and the first differing offset
    // otherwise; the messages below print that offset.
    const int64_t wrong = FirstDifference(run.flash, scene.flashAfter, 0, size);
    verdict.flashUpdated = wrong < 0;
    if (run.exitCode == 0 && !verdict.flashUpdated) {
        verdict.falseSuccess = true;
        verdict.problems.push_back(AtAddress("false success: exit 0, but the flash differs from the image", wrong));
    }
    // The scenes' devices hold an older firmware: up to date only once they hold the image.
    if (run.exitCode == exit_codes::kUpToDate && !verdict.flashUpdated) {
        verdict.falseUpToDate = true;
        verdict.problems.push_back(AtAddress("false \"up to date\": exit 35, but the flash differs from the image", wrong));
    }
    // Bytes below changeStart, and from changeEnd to the end, must still equal flashBefore. When
    // both ranges differ, only the lower one's first difference is reported.
    const int64_t below = FirstDifference(run.flash, scene.flashBefore, 0, scene.changeStart);
    const int64_t above = FirstDifference(run.flash, scene.flashBefore, scene.changeEnd, size);
    if (below >= 0 || above >= 0)
        verdict.problems.push_back(AtAddress("flash outside the update's range changed", below >= 0 ? below : above));
    return verdict;
}

Verdict JudgeDockingRun(const UpdateScene& scene, const RunRecord& run,
                        const std::vector<std::vector<uint8_t>>& unitFlashes) {
    // Gives every unit the same scene, one pointer per flash.
    return JudgeDockingRun(std::vector<const UpdateScene*>(unitFlashes.size(), &scene), run, unitFlashes);
}

Verdict JudgeDockingRun(const std::vector<const UpdateScene*>& scenes, const RunRecord& run,
                        const std::vector<std::vector<uint8_t>>& unitFlashes) {
    Verdict verdict;
    // A docking run may also end at the ENDAFTER limit, because the machine never closes the
    // window.
    verdict.ended = EndedByItselfOrCut(run) || EndedAtTimeLimit(run);
    if (!verdict.ended) verdict.problems.push_back("did not end: " + run.endLine);
    AddCodeProblems(verdict.problems, run, false);
    uint32_t updated = 0;
    bool lastUpdated = false;
    for (size_t unit = 0; unit < unitFlashes.size(); ++unit) {
        // at() throws std::out_of_range when there are fewer scenes than flashes.
        const UpdateScene& scene = *scenes.at(unit);
        const std::vector<uint8_t>& flash = unitFlashes[unit];
        const std::string which = "unit " + std::to_string(unit + 1) + ": ";
        // A unit whose flash has the wrong size is reported and skipped, so it counts as not
        // updated. If it is the last unit, lastUpdated stays false.
        if (flash.size() != scene.flashBefore.size()) {
            verdict.problems.push_back(which + "the flash file holds " + std::to_string(flash.size()) + " bytes");
            continue;
        }
        const auto size = static_cast<uint32_t>(flash.size());
        const bool holds = FirstDifference(flash, scene.flashAfter, 0, size) < 0;
        if (holds) ++updated;
        if (unit + 1 == unitFlashes.size()) lastUpdated = holds;
        const int64_t below = FirstDifference(flash, scene.flashBefore, 0, scene.changeStart);
        const int64_t above = FirstDifference(flash, scene.flashBefore, scene.changeEnd, size);
        if (below >= 0 || above >= 0)
            verdict.problems.push_back(which + AtAddress("flash outside the update's range changed", below >= 0 ? below : above));
    }
    // For example, 3 flashes with 2 holding their image give updated 2 and flashUpdated false.
    verdict.flashUpdated = updated == unitFlashes.size();
    // The exit code speaks for the last unit docked.
    if (run.exitCode == 0 && !unitFlashes.empty() && !lastUpdated) {
        verdict.falseSuccess = true;
        verdict.problems.push_back("false success: exit 0, but the last unit docked does not hold its image");
    }
    const uint32_t successes = SuccessLogs(run);
    // Each "Success" log must stand for a unit that holds its image, so 3 such logs against 2
    // updated units is a false success. The check is skipped when exit 0 was already flagged, so
    // false success is reported once per run.
    if (successes > updated && !verdict.falseSuccess) {
        verdict.falseSuccess = true;
        verdict.problems.push_back("false success: " + std::to_string(successes) + " result logs say \"Success\", but " +
                                   std::to_string(updated) + " units hold their image");
    }
    return verdict;
}

RecoveryVerdict JudgeRecovery(const UpdateScene& scene, uint32_t cleanExit, const RunRecord& run) {
    const Verdict verdict = JudgeUpdateRun(scene, run);
    RecoveryVerdict recovery;
    recovery.problems = verdict.problems;
    recovery.ended = verdict.ended;
    recovery.falseSuccess = verdict.falseSuccess || verdict.falseUpToDate;
    // A clean code of 0 also needs the flash verified. A non-zero clean code, such as 16 from a
    // verify-only run, needs only the matching exit code. "Up to date" counts only with the image
    // in place.
    const bool asClean = run.exitCode == cleanExit && (cleanExit != 0 || verdict.flashUpdated);
    const bool upToDate = run.exitCode == exit_codes::kUpToDate && verdict.flashUpdated;
    recovery.recovered = !verdict.Violated() && (asClean || upToDate);
    // The not-recovered line is added only when no other problem was found, so a violated run is
    // explained by its own problem lines.
    if (!recovery.recovered && !verdict.Violated())
        recovery.problems.push_back("exit " + std::to_string(run.exitCode) + " where a run without faults ends with " +
                                    std::to_string(cleanExit) + ": the device was not recovered");
    return recovery;
}

}  // namespace nuv::reliability
