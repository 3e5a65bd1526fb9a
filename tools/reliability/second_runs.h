// The two-run sweep: what follows a failing run on a fleet. The same device
// comes back (the sweep's clean run after a failure); or it was repaired
// elsewhere and holds a newer firmware; or another device of the family,
// with a newer firmware, is plugged in on the same machine; or, after a
// refusal, the user puts an older compatible image in place of the refused
// one; or, under the board rule, a unit of another board comes; or the
// machine's record store refuses writes. Each second run is judged as every
// run is, and a device it leaves without its right firmware must be
// recovered by one plain run after it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reliability/ini_text.h"
#include "reliability/program_run.h"
#include "reliability/sweep_scenarios.h"

namespace nuv::reliability {

enum class SecondRun { SameDevice, RepairedNewer, OtherDeviceNewer, OlderImage, OtherBoard, RefusingStore };

const std::vector<SecondRun>& AllSecondRuns();
const char* SecondRunName(SecondRun situation);   // in words, for the table
bool SecondRunApplies(const SweepScenario& scenario, SecondRun situation);

// The failing run the second runs follow.
struct FailedRun {
    IniText faultKeys;             // its description keys beyond the scenario's (the fault)
    std::optional<FileFaultPlan> fileFault;   // or its fault at a file operation
    const RunRecord* run = nullptr;
    std::vector<uint8_t> flash;    // the device's as it was left (a docked unit's)
};

struct SituationRun {
    std::string label;   // "second run", "plain run after it", ...
    std::string hubText;
    bool refusingStore = false;
    RunRecord run;
};

struct SecondRunResult {
    SecondRun situation = SecondRun::SameDevice;
    std::vector<SituationRun> runs;   // in the order they ran
    bool falseSuccess = false;        // exit 0 or "up to date" where the device does not hold what it says
    bool downgrade = false;           // a readable newer firmware written over
    bool notEnded = false;
    bool recovered = false;           // the device holds its right firmware at the end
    std::vector<std::string> problems;
};

// What the runs of a situation must come to.
struct SecondRunExpectation {
    // flashBefore: the device as the situation found it; flashAfter: with
    // the right image written and verified.
    UpdateScene scene;
    // The device shows a readable version newer than every image, under a
    // rule that compares versions: its own firmware is the right one.
    bool keepsNewer = false;
    // Another flash that is as right (rule B: the default board's image on a
    // device whose revision could not be read).
    std::vector<std::vector<uint8_t>> alsoRight;
    const std::vector<uint8_t>& Right() const { return keepsNewer ? scene.flashBefore : scene.flashAfter; }
    bool Holds(const std::vector<uint8_t>& flash) const;
};

struct SecondRunVerdict {
    std::vector<std::string> problems;
    bool ended = false;
    bool falseSuccess = false;
    bool downgrade = false;
    bool recovered = false;   // it ended, documented, with the right firmware, and said so
};

// A run of the situation on a device that held startFlash when it began:
// exit 0 or "up to date" only with the right firmware, never a newer
// readable firmware written over, nothing outside the update's range changed.
SecondRunVerdict JudgeSecondRun(const SecondRunExpectation& expect, const std::vector<uint8_t>& startFlash,
                                const RunRecord& run);

// The runs of one situation after the failing run (the same device again is
// the sweep's own clean run after a failure, not run here).
SecondRunResult RunSecond(const SweepScenario& scenario, SecondRun situation, const FailedRun& failed,
                          const std::string& folder);

// The mode a device is in at the start of the run after this one: the mode
// the run left it in, or, when it was unplugged for good and is plugged in
// again or the power was cut, as its boot code decides.
std::string ModeAsLeft(const RunRecord& run, const std::vector<uint8_t>& flash);
// A device plugged in again starts as its boot code decides.
std::string ModeWhenPluggedIn(const std::vector<uint8_t>& flash);

}  // namespace nuv::reliability
