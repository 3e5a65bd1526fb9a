/*
 * Builds and applies the endings of a start-up run that hands no image over. ApplyFinalOutcome
 * picks an exit code from the selection result, with the cases checked in order, and ends the run
 * with it. For the board-folder rule's no-image ending it then connects and shows the device's
 * current version. The other functions end the run on a checksum failure, on a parameter image
 * during docking, or on a start-up error.
 */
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

// The last rule that holds: nothing chosen. The board-folder rule says so in
// its own words, the outcome's second line.
Ending NoImageEnding(const Program& program) {
    const Outcome& outcome = OutcomeOf(exit_codes::kNoImage);
    const bool boardRule = program.settings.BcdDevice != 0;
    // With BcdDevice set this uses lines[1], otherwise lines[0], at 16 pt.
    return {outcome.code, {std::string(outcome.lines[boardRule ? 1 : 0])}, 16};
}

Ending FinalOutcomeOf(const Program& program, const ImageSelection& selection) {
    const SelectionResult result = selection.result;
    if (result == SelectionResult::UpToDate) return {exit_codes::kUpToDate, {}, 25};
    // This is checked before the plain Several case, so a device found only in flash mode gets its
    // own code.
    if (result == SelectionResult::Several && selection.deviceInFlashMode)
        return {exit_codes::kNoVersionInFlashMode, {}, 25};
    if (result == SelectionResult::Several) return {exit_codes::kSeveralImages, {}, 25};
    // Any result not handled above ends here: with no device connected it gets its own code,
    // otherwise the no-image ending.
    if (program.session.connectionState == ConnectionState::NotConnected)
        return {exit_codes::kNoImageNoDevice, {}, 25};
    return NoImageEnding(program);
}

// The board rule connects to nothing; the operator still sees which firmware
// the device holds.
void ShowDeviceVersionForBoardRule(Program& program) {
    // Without a matched device or an application-mode connection, the caption stays unchanged.
    ConnectApplication(program);
    if (program.session.deviceTable.MatchedCount == 0) return;
    if (program.session.connectionState != ConnectionState::Application) return;
    if (const std::optional<std::string> version = ReadDeviceVersionText(program))
        program.form.Label2.caption = "Current firmware version: " + *version;
}

}  // namespace

void ApplyFinalOutcome(Program& program, const ImageSelection& selection) {
    const Ending ending = FinalOutcomeOf(program, selection);
    EndRun(program, ending);
    if (ending.code == exit_codes::kNoImage && program.settings.BcdDevice != 0)
        ShowDeviceVersionForBoardRule(program);
}

void EndWithChecksumFailure(Program& program) {
    Ending ending{exit_codes::kStartupChecksum, {OutcomeLine(exit_codes::kStartupChecksum)}, 18};
    // A family 51 ID gets only the checksum line; any other ID also gets the advice to reattach.
    if (!MainHWidIsFamily51(program.runtime.MainHWid))
        ending.lines.push_back("Please detach and attach the tablet and then re-execute the update tool.");
    EndRun(program, ending);
}

void EndWithParameterImageWhileDocking(Program& program) {
    program.imageStream.bytes.clear();
    EndRun(program, {exit_codes::kParameterImageWhileDocking, {}, 25});
}

void EndWithStartupError(Program& program, const std::string& error) {
    EndRun(program, {exit_codes::kStartupError, {error}, 25});
}

}  // namespace nuv
