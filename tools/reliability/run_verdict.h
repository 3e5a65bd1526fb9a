// What a user may believe of a run: its exit code has a row in the outcome
// table (app/outcome_table.h, which the README documents), the result log
// says what the row says, exit 0 means the device holds the image, verified,
// and nothing outside the update's range changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reliability/program_run.h"
#include "reliability/update_scene.h"

namespace nuv::reliability {

struct Verdict {
    bool ended = false;          // the program closed its window itself
    bool flashUpdated = false;   // the flash holds the scene's expected content
    bool falseSuccess = false;   // exit 0 although it does not
    bool falseUpToDate = false;  // "FW is up to date!" (35) although it does not
    std::vector<std::string> problems;   // every broken promise, one line each; empty: none
    bool Violated() const { return !problems.empty(); }
};

// Judges a run that started from the scene's flashBefore.
Verdict JudgeUpdateRun(const UpdateScene& scene, const RunRecord& run);

// Judges a docking run (DOCKINGBURN=1) whose units started from the scene's
// flashBefore and ended with these flashes: the machine never closes the
// window, so the run ends at ENDAFTER, or the hidden window closes itself
// once the machine has stopped; every result log that says "Success" stands
// for a unit that holds the image, and exit 0 for the last unit docked.
// flashUpdated: every unit holds the image.
Verdict JudgeDockingRun(const UpdateScene& scene, const RunRecord& run,
                        const std::vector<std::vector<uint8_t>>& unitFlashes);
// The same with each unit's own scene (a unit of another board gets another image).
Verdict JudgeDockingRun(const std::vector<const UpdateScene*>& scenes, const RunRecord& run,
                        const std::vector<std::vector<uint8_t>>& unitFlashes);

// Judges the clean run that follows a failure (no faults, the same
// configuration, switches and version records, the device as the failure
// left it): it must recover the device, ending as a run without faults ends
// (cleanExit: 0 with the flash verified; a verify-only run that finds a
// difference, 16), or with "FW is up to date!" of a device that holds the image.
struct RecoveryVerdict {
    bool recovered = false;
    bool ended = false;
    bool falseSuccess = false;   // exit 0, or "up to date", of a device that does not hold the image
    std::vector<std::string> problems;
};
RecoveryVerdict JudgeRecovery(const UpdateScene& scene, uint32_t cleanExit, const RunRecord& run);

// Whether a run ended by itself, or was ended by a power cut (a file fault).
bool EndedByItselfOrCut(const RunRecord& run);

// Judges any run of a silent ("/S") program: it ended by itself (or a power
// cut ended it), with a documented code, and where that code has a result
// log, the log says so (or standard error, when the log could not be written).
// mappedToThree: RETURNCODETYPE=1, which turns every failure code into 3.
std::vector<std::string> SilentRunProblems(const RunRecord& run, bool mappedToThree = false);

}  // namespace nuv::reliability
