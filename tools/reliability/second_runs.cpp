/*
 * Runs and judges what follows a failing run: a second run in one of several situations and, when
 * the device is still without its right firmware, one plain run after it. PlanOf turns a situation
 * and the failed run into a Plan holding the identity, start keys, flash, optional image, store
 * behaviour and expectation. SetupOf turns a Plan into a RunSetup. RunAndJudge runs that setup in
 * the folder, judges it with JudgeSecondRun and folds the verdict into a SecondRunResult. Each run
 * in a chain starts from the records and store files the run before it left.
 */
#include "reliability/second_runs.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <utility>

#include "app/exit_code.h"

#include "reliability/run_verdict.h"
#include "reliability/traffic_reading.h"

namespace nuv::reliability {

namespace {

// The section under which every start key of the device is written.
const char* const kDevice = "DEVICE1";
const char* const kNewerVersion = "ABC1.20";
// Seeds for the images of the repaired device and the other device; OtherDeviceFlash also seeds
// its random bytes with kOtherDeviceSeed.
constexpr uint32_t kRepairSeed = 101;
constexpr uint32_t kOtherDeviceSeed = 102;
// Milliseconds written as ARRIVEAFTER for the device plugged in late.
constexpr int64_t kLateArrivalMs = 1000;

struct Facts {
    SecondRun situation;
    const char* name;
};

// Names looked up by SecondRunName, one row per situation; a situation missing from this table
// gets "".
const Facts kFacts[] = {
    {SecondRun::SameDevice, "the same device again"},
    {SecondRun::RepairedNewer, "the device repaired, a newer version"},
    {SecondRun::OtherDeviceNewer, "another device, newer, plugged in late"},
    {SecondRun::OlderImage, "an older compatible image after a refusal"},
    {SecondRun::OtherBoard, "a unit of another board"},
    {SecondRun::RefusingStore, "a record store that refuses writes"},
};

struct Plan {
    IniText identity;   // the device's keys that stay with it (its revision)
    IniText start;      // how the second run finds it (mode, a late arrival)
    std::vector<uint8_t> flash;
    std::vector<uint8_t> image;   // in place of the scenario's, when not empty
    bool refusingStore = false;
    SecondRunExpectation expect;
};

IniText Traffic() {
    IniText keys;
    keys.Set("SIMULATION", "TRAFFIC", kTrafficFile);
    return keys;
}

// The scene's device repaired elsewhere: a newer firmware written whole.
std::vector<uint8_t> RepairedFlash(const UpdateScene& scene) {
    return FlashAfterUpdate(scene.family, scene.flashBefore, MakeImageSharingBoot(scene, kRepairSeed, kNewerVersion));
}

// Another device of the family: bytes of its own above the update's range,
// and a newer firmware of its own.
std::vector<uint8_t> OtherDeviceFlash(const UpdateScene& scene) {
    std::vector<uint8_t> flash = scene.flashBefore;
    std::mt19937 random(kOtherDeviceSeed);
    // Only bytes from changeEnd upward are replaced, each with the low byte of one generator
    // output. Everything below changeEnd stays as in the scene's device.
    for (size_t at = scene.changeEnd; at < flash.size(); ++at) flash[at] = static_cast<uint8_t>(random());
    return FlashAfterUpdate(scene.family, flash, MakeImageSharingBoot(scene, kOtherDeviceSeed, kNewerVersion));
}

// The device starts in its application, and its own flash becomes the expectation's flashBefore.
// keepsNewer follows whether the scenario compares versions, and when it is set, leaving that
// firmware in place is right. A late device may also rightly get the default board's image, so
// that flash is added to alsoRight.
Plan NewerDevice(const SweepScenario& scenario, std::vector<uint8_t> flash, bool late) {
    Plan plan;
    plan.start.Set(kDevice, "MODE", "APPLICATION");
    if (late) plan.start.Set(kDevice, "ARRIVEAFTER", kLateArrivalMs);
    plan.expect.scene = SceneOnDevice(scenario.scene, scenario.scene.image, flash);
    plan.expect.keepsNewer = scenario.comparesVersions;
    if (late && !scenario.defaultBoardImage.empty())
        plan.expect.alsoRight.push_back(FlashAfterUpdate(scenario.scene.family, flash, scenario.defaultBoardImage));
    // Moved only here, because the lines above still read flash.
    plan.flash = std::move(flash);
    return plan;
}

Plan PlanOf(const SweepScenario& scenario, SecondRun situation, const FailedRun& failed) {
    Plan plan;
    // RefusingStore and SameDevice break to the shared tail: the device as the failed run left it,
    // expected to end with the scenario's image.
    switch (situation) {
        case SecondRun::RepairedNewer: return NewerDevice(scenario, RepairedFlash(scenario.scene), false);
        case SecondRun::OtherDeviceNewer: return NewerDevice(scenario, OtherDeviceFlash(scenario.scene), true);
        case SecondRun::OtherBoard:
            // Relies on otherBoard holding a value, which SecondRunApplies requires before this
            // situation runs; the other board's hub keys become the identity.
            plan.identity = scenario.otherBoard->hub;
            plan.start.Set(kDevice, "MODE", "APPLICATION");
            plan.flash = scenario.otherBoard->scene.flashBefore;
            plan.expect.scene = scenario.otherBoard->scene;
            return plan;
        case SecondRun::OlderImage:
            // The user unplugs the device, puts the image in place and plugs it in again.
            plan.image = scenario.olderImage;
            // The device was unplugged and plugged in again, so its mode comes from what its boot
            // code finds in the failed flash, not from the mode the failed run left.
            plan.start.Set(kDevice, "MODE", ModeWhenPluggedIn(failed.flash));
            plan.flash = failed.flash;
            plan.expect.scene = SceneOnDevice(scenario.scene, plan.image, failed.flash);
            return plan;
        case SecondRun::RefusingStore:
            plan.refusingStore = true;
            break;
        case SecondRun::SameDevice: break;
    }
    plan.start.Set(kDevice, "MODE", ModeAsLeft(*failed.run, failed.flash));
    plan.flash = failed.flash;
    plan.expect.scene = SceneOnDevice(scenario.scene, scenario.scene.image, failed.flash);
    return plan;
}

// records, storeFiles: what the store holds, in memory or in the folder's files.
RunSetup SetupOf(const SweepScenario& scenario, const Plan& plan, const IniText& start,
                 const std::vector<uint8_t>& flash, const std::map<std::string, std::string>& records,
                 const std::map<std::string, std::string>& storeFiles, bool refusingStore) {
    // Identity keys first, then the start keys, then the traffic key, all merged into one
    // description.
    IniText keys = plan.identity;
    keys.Merge(start);
    keys.Merge(Traffic());
    RunSetup setup = ScenarioRun(scenario, keys, flash, false);
    // The plan's image replaces the scenario's only when one is set, as in OlderImage.
    if (!plan.image.empty()) setup.image = plan.image;
    setup.records = records;
    setup.storeFiles = storeFiles;
    setup.recordsRefuseWrites = refusingStore;
    return setup;
}

// Appends the offset as at least five hex digits, so 0x1FC00 gives "... at 0x1FC00".
std::string AtAddress(const std::string& what, int64_t at) {
    char where[16];
    std::snprintf(where, sizeof where, " at 0x%05llX", static_cast<unsigned long long>(at));
    return what + where;
}

}  // namespace

bool SecondRunExpectation::Holds(const std::vector<uint8_t>& flash) const {
    // True when the flash equals Right() or any alsoRight entry, byte for byte.
    return flash == Right() || std::find(alsoRight.begin(), alsoRight.end(), flash) != alsoRight.end();
}

SecondRunVerdict JudgeSecondRun(const SecondRunExpectation& expect, const std::vector<uint8_t>& startFlash,
                                const RunRecord& run) {
    SecondRunVerdict verdict;
    verdict.ended = EndedByItselfOrCut(run);
    verdict.problems = SilentRunProblems(run);
    const UpdateScene& scene = expect.scene;
    const auto size = static_cast<uint32_t>(scene.flashBefore.size());
    if (run.flash.size() != size) {
        verdict.problems.push_back("the flash file holds " + std::to_string(run.flash.size()) + " bytes");
        return verdict;
    }
    // wrong is -1 when the flash holds any accepted image, and otherwise the first difference from
    // Right(). So a flash matching only an alsoRight entry reports no difference.
    const int64_t wrong = expect.Holds(run.flash) ? -1 : FirstDifference(run.flash, expect.Right(), 0, size);
    // The first byte this run changed from what the device held when the run began.
    const int64_t written = FirstDifference(run.flash, startFlash, 0, size);
    // Under keepsNewer any written byte is a downgrade, whatever the exit code. The else keeps a
    // downgrade from also counting as an exit-0 false success, while "up to date" is still checked
    // below.
    if (expect.keepsNewer && written >= 0) {
        verdict.downgrade = true;
        verdict.problems.push_back(AtAddress("downgrade: exit " + std::to_string(run.exitCode) +
                                                 ", the device's newer readable firmware was written over",
                                             written));
    } else if (run.exitCode == 0 && wrong >= 0) {
        verdict.falseSuccess = true;
        verdict.problems.push_back(AtAddress("false success: exit 0, but the flash differs from its right image", wrong));
    }
    if (run.exitCode == exit_codes::kUpToDate && wrong >= 0) {
        verdict.falseSuccess = true;
        verdict.problems.push_back(AtAddress("false \"up to date\": exit 35, but the flash differs from what it shows", wrong));
    }
    // Compared with the situation's starting flash, for the plain run as well as the second run.
    const int64_t below = FirstDifference(run.flash, scene.flashBefore, 0, scene.changeStart);
    const int64_t above = FirstDifference(run.flash, scene.flashBefore, scene.changeEnd, size);
    if (below >= 0 || above >= 0)
        verdict.problems.push_back(AtAddress("flash outside the update's range changed", below >= 0 ? below : above));
    // Under keepsNewer any ending that leaves the right flash counts. Otherwise only exit 0 or "up
    // to date" finish the job: exit 35 on an unchanged newer device recovers, exit 3 on it does
    // not unless keepsNewer.
    const bool finished = expect.keepsNewer || run.exitCode == 0 || run.exitCode == exit_codes::kUpToDate;
    verdict.recovered = verdict.problems.empty() && wrong < 0 && finished;
    return verdict;
}

namespace {

// One run of the chain, judged and added to the result.
const RunRecord& RunAndJudge(const std::string& label, const std::string& folder, const RunSetup& setup,
                             const SecondRunExpectation& expect, SecondRunResult& result) {
    // Stores the record in result.runs and returns a reference into that vector; RunSecond
    // reserves room so later pushes in the chain do not move it.
    SituationRun step{label, setup.hubText, setup.recordsRefuseWrites, RunProgramInFolder(folder, setup)};
    result.runs.push_back(std::move(step));
    const RunRecord& run = result.runs.back().run;
    const SecondRunVerdict verdict = JudgeSecondRun(expect, setup.flash, run);
    result.falseSuccess = result.falseSuccess || verdict.falseSuccess;
    result.downgrade = result.downgrade || verdict.downgrade;
    result.notEnded = result.notEnded || !verdict.ended;
    // Overwritten by each run, so the last run of the chain decides it; the other flags stay set
    // once set.
    result.recovered = verdict.recovered;
    for (const std::string& problem : verdict.problems) result.problems.push_back(label + ": " + problem);
    return run;
}

// The situation's second run and, when it left the device without its right
// firmware, one plain run after it: the right image, a working store, the
// device as it was left.
void SecondAndPlain(const SweepScenario& scenario, const Plan& plan, const RunRecord& before, const std::string& folder,
                    SecondRunResult& result) {
    // The second run starts from the records and store files of the run before it, with the plan's
    // store behaviour.
    const RunSetup second =
        SetupOf(scenario, plan, plan.start, plan.flash, before.records, before.storeFiles, plan.refusingStore);
    const RunRecord& run = RunAndJudge("second run", folder, second, plan.expect, result);
    // The chain stops when the second run recovered the device or did not end.
    if (result.recovered || result.notEnded) return;
    IniText asLeft;
    // The plain run takes the mode, flash, records and store files the second run left, with a
    // store that accepts writes; the plan's identity and image still apply.
    asLeft.Set(kDevice, "MODE", ModeAsLeft(run, run.flash));
    const RunSetup plain = SetupOf(scenario, plan, asLeft, run.flash, run.records, run.storeFiles, false);
    RunAndJudge("plain run after it", folder, plain, plan.expect, result);
    if (!result.recovered)
        result.problems.push_back("plain run after it: exit " + std::to_string(result.runs.back().run.exitCode) +
                                  ", the device does not hold its right firmware: not recovered");
}

// The failing run again on a machine whose store refuses writes, then the
// second run there.
void RefusingStore(const SweepScenario& scenario, const FailedRun& failed, const std::string& folder,
                   SecondRunResult& result) {
    // Repeats the failing run from the scenario's original flash with its fault keys and file
    // fault, now with a store that refuses writes. It is judged against the plain scene, which
    // expects the scenario's image.
    RunSetup again = ScenarioRun(scenario, failed.faultKeys, scenario.scene.flashBefore);
    again.fileFault = failed.fileFault;
    again.recordsRefuseWrites = true;
    SecondRunExpectation first;
    first.scene = scenario.scene;
    const RunRecord& run = RunAndJudge("failing run again, the store refusing writes", folder, again, first, result);
    if (result.recovered || result.notEnded) return;
    // A copy of the failed run that points at this run's record and flash, so the second run
    // starts where this one left the device.
    FailedRun cut = failed;
    cut.run = &run;
    cut.flash = run.flash;
    SecondAndPlain(scenario, PlanOf(scenario, SecondRun::RefusingStore, cut), run, folder, result);
}

}  // namespace

const std::vector<SecondRun>& AllSecondRuns() {
    static const std::vector<SecondRun> all = {SecondRun::SameDevice, SecondRun::RepairedNewer,
                                               SecondRun::OtherDeviceNewer, SecondRun::OlderImage,
                                               SecondRun::OtherBoard, SecondRun::RefusingStore};
    return all;
}

const char* SecondRunName(SecondRun situation) {
    for (const Facts& f : kFacts)
        if (f.situation == situation) return f.name;
    return "";
}

// Situations with a newer device or a refusing store need a scenario that updates firmware;
// OlderImage needs an older image and OtherBoard needs another board.
bool SecondRunApplies(const SweepScenario& scenario, SecondRun situation) {
    switch (situation) {
        case SecondRun::SameDevice: return true;
        case SecondRun::RepairedNewer:
        case SecondRun::OtherDeviceNewer:
        case SecondRun::RefusingStore: return scenario.firmwareUpdate;
        case SecondRun::OlderImage: return !scenario.olderImage.empty();
        case SecondRun::OtherBoard: return scenario.otherBoard.has_value();
    }
    return false;
}

SecondRunResult RunSecond(const SweepScenario& scenario, SecondRun situation, const FailedRun& failed,
                          const std::string& folder) {
    SecondRunResult result;
    result.situation = situation;
    // The longest chain, the refusing store's, has three runs: the failing run again, the second
    // run and the plain run.
    result.runs.reserve(4);   // the chain's steps refer to the runs before them
    if (situation == SecondRun::RefusingStore) {
        RefusingStore(scenario, failed, folder, result);
    } else {
        SecondAndPlain(scenario, PlanOf(scenario, situation, failed), *failed.run, folder, result);
    }
    return result;
}

std::string ModeAsLeft(const RunRecord& run, const std::vector<uint8_t>& flash) {
    const std::string mode = LeftMode(run.traffic, 0);
    // The mode the run left is used unless the power was cut, the mode is empty or it is "ABSENT";
    // in those cases the device is taken as plugged in again.
    if (!run.powerCut && !mode.empty() && mode != "ABSENT") return mode;
    return ModeWhenPluggedIn(flash);
}

std::string ModeWhenPluggedIn(const std::vector<uint8_t>& flash) {
    // It starts its application firmware when the page after the boot region holds one.
    constexpr size_t kApplication = 0x2000, kPage = 1024;
    // A flash shorter than 0x2400 bytes (9216) cannot hold the page, so it reads as "FLASH".
    if (flash.size() < kApplication + kPage) return "FLASH";
    // Any byte other than 0xFF in the 1024 bytes at 0x2000 counts as an application; all 0xFF
    // reads as an empty page.
    const bool image = std::any_of(flash.begin() + kApplication, flash.begin() + kApplication + kPage,
                                   [](uint8_t b) { return b != 0xFF; });
    return image ? "APPLICATION" : "FLASH";
}

}  // namespace nuv::reliability
