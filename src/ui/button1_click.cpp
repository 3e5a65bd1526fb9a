/*
 * Handles the browse button. It asks the form for a file, loads it into program.imageStream, and
 * turns the image check's outcome into operator messages and enabled step buttons.
 */
#include "ui/button1_click.h"

#include <optional>
#include <string>

#include "image/checksum_choice.h"
#include "image/image_file.h"
#include "protocol/chip_identification.h"
#include "ui/image_report.h"
#include "ui/program.h"

namespace nuv {

namespace {

// Steps are only ever enabled here, never cleared; when the parameter step opens, its group box
// moves to GroupBox2's row.
void ApplyOutcome(Program& program, const ManualLoadOutcome& outcome) {
    Form1& form = program.form;
    AllowedSteps& steps = program.allowedSteps;
    if (outcome.checksumError) program.operatorMessages.Append("Checksum Error.");
    if (outcome.enableFirmwareStep) steps.enterFlashMode = true;
    if (outcome.enableParameterStep) {
        steps.upgradeParameters = true;
        form.GroupBox4.top = form.GroupBox2.top;
    }
    DrawAllowedSteps(form, steps);
}

}  // namespace

void Button1Click(Program& program) {
    // Nothing happens while a procedure is active.
    if (program.procedures.active) return;
    Form1& form = program.form;
    // With no dialog hook set, or with the dialog cancelled, nothing changes.
    if (!form.runOpenDialog) return;
    const std::optional<std::string> path = form.runOpenDialog(form.OpenDialog1.caption);
    if (!path) return;

    const ImageLoadResult loaded = LoadImageFile(program.host.files, program.imageStream, *path);
    // The path is shown even when the load failed, next to the error message.
    form.Edit1.caption = *path;
    if (!loaded) {
        program.operatorMessages.Append(loaded.error);
        return;
    }
    NoteLoadedImage(program, *path);
    DeviceSession& session = program.session;
    // An unread class checks as class 0 here; the update itself refuses to guess.
    const ChipClassQuery chipClass = [&session] { return IdentifyChip(session, ConnectionState::Flash).value_or(0); };
    // The check also learns whether any device-table entry matched.
    ApplyOutcome(program, CheckManuallyLoadedImage(program.imageStream.bytes, program.settings.SpecialBinSizeKb,
                                                   session.deviceTable.MatchedCount > 0, chipClass));
}

}  // namespace nuv
