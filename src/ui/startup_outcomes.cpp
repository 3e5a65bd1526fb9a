#include "ui/startup_outcomes.h"

#include <optional>

#include "app/exit_code.h"
#include "ui/device_steps.h"
#include "ui/family_check.h"
#include "ui/image_selection.h"
#include "ui/program.h"
#include "ui/run_ending.h"

namespace nuv {

namespace {

constexpr const char* kNoVersionInFlashMode =
    "The device is in flash mode: its firmware version cannot be read, so the update image cannot be chosen by "
    "version.";
constexpr const char* kNoImageForBoard =
    "Detect error - update the device doesn't meet the update condition, the device can't be updated.";

RunEnding FinalOutcomeOf(const Program& program, const ImageSelection& selection) {
    const SelectionResult result = selection.result;
    if (result == SelectionResult::UpToDate)
        return {25, {"FW is up to date!"}, exit_codes::kUpToDate, CloseWhen::Pass};
    if (result == SelectionResult::Several && selection.deviceInFlashMode)
        return {25, {kNoVersionInFlashMode}, exit_codes::kNoVersionInFlashMode};
    if (result == SelectionResult::Several)
        return {25, {"Not more than two update files in the same folder."}, exit_codes::kSeveralImages};
    if (program.session.connectionState == ConnectionState::NotConnected)
        return {25, {"Can not Find Device! - 1"}, exit_codes::kNoImageNoDevice};
    const bool boardRule = program.settings.BcdDevice != 0;
    return {16, {boardRule ? kNoImageForBoard : "Can not find update file."}, exit_codes::kNoImage};
}

// The board rule connects to nothing; the operator still sees which firmware
// the device holds.
void ShowDeviceVersionForBoardRule(Program& program) {
    ConnectApplication(program);
    if (program.session.deviceTable.MatchedCount == 0) return;
    if (program.session.connectionState != ConnectionState::Application) return;
    if (const std::optional<std::string> version = ReadDeviceVersionText(program))
        program.form.Label2.caption = "Current firmware version: " + *version;
}

}  // namespace

void ApplyFinalOutcome(Program& program, const ImageSelection& selection) {
    const RunEnding ending = FinalOutcomeOf(program, selection);
    EndRun(program, ending);
    if (ending.exitCode == exit_codes::kNoImage && program.settings.BcdDevice != 0)
        ShowDeviceVersionForBoardRule(program);
}

void EndWithChecksumFailure(Program& program) {
    RunEnding ending{18, {"##Checksum Error##"}, exit_codes::kStartupChecksum, CloseWhen::Fail};
    if (!MainHWidIsFamily51(program.runtime.MainHWid))
        ending.lines.push_back("Please detach and attach the tablet and then re-execute the update tool.");
    EndRun(program, ending);
}

void EndWithParameterImageWhileDocking(Program& program) {
    program.imageStream.bytes.clear();
    EndRun(program, {25, {"A parameter image cannot be written in docking mode."},
                     exit_codes::kParameterImageWhileDocking, CloseWhen::Fail});
}

void EndWithStartupError(Program& program, const std::string& error) {
    EndRun(program, {25, {error}, exit_codes::kStartupError, CloseWhen::Fail});
}

}  // namespace nuv
