/*
 * Ends a procedure's run by handing EndRun an Ending with an exit code, result lines and the 16 pt
 * font size. ProcedureEpilogue picks success or failure from `verified`. On success, a firmware
 * update adds the new and old OEM version lines, writes the version record and sets the report's
 * version after the run. A failure puts "Failure" last, after any error it was given. The
 * unrecorded ending uses its own code, with the reason followed by that code's outcome line.
 */
#include "procedures/procedure_completion.h"

#include <string>
#include <vector>

#include "app/exit_code.h"
#include "app/outcome_ending.h"
#include "app/version_record.h"
#include "device/wait_helper.h"

namespace nuv {

namespace {

// Point size shared by every Ending built here.
constexpr int kResultFontSizePt = 16;

void ShowSuccess(ProcedureContext& context, ClosingProcedure procedure, const OemVersions& versions) {
    Frame& frame = context.frame;
    // The picture is shown only with the trace off, since with the trace on Memo2 takes its place.
    if (frame.settings.ShowTrace == 0) context.window.ShowFinishedPicture();
    Ending ending{exit_codes::kSuccess, {}, kResultFontSizePt};
    if (procedure == ClosingProcedure::FirmwareUpdate) {
        ending.lines.push_back("New OEM Version: " + versions.newVersion + "\n");
        ending.lines.push_back(frame.runtime.DefaultPatchUsed != 0 ? std::string("Old OEM Version: ")
                                                                    : "Old OEM Version: " + versions.oldVersion + "\n");
        // An erased device holds no firmware: the record must not name the old one.
        const std::string heldVersion = versions.flashHoldsNewVersion ? versions.newVersion : std::string();
        // The record and the report get the same text, which is empty after an erase-only run.
        WriteFirmwareVersionRecord(frame, heldVersion);
        frame.report.device.versionAfter = heldVersion;
    }
    // A pending-update record line that could not be removed goes above "Success" so the operator
    // sees it.
    if (!versions.recordLeft.empty()) ending.lines.push_back(versions.recordLeft);
    ending.lines.push_back("Success");
    // EndRun receives a closure that replaces the operator messages with instructions and waits
    // half of DelayMs while pumping events, for example 1500 ms when DelayMs is 3000.
    EndRun(frame, context.window, ending, [&] {
        frame.operatorMessages.Clear();
        frame.operatorMessages.Append("Instructions:");
        frame.operatorMessages.Append("Waiting a few seconds...");
        WaitWithEvents(context.session, static_cast<uint32_t>(frame.settings.DelayMs / 2));
    });
    // Set after EndRun, and only for the firmware update.
    if (procedure == ClosingProcedure::FirmwareUpdate)
        context.window.SetVersionLine("Current firmware version: " + versions.newVersion);
}

// before: the error that cut the procedure off, in front of "Failure".
void ShowFailure(ProcedureContext& context, std::vector<std::string> before = {}) {
    // `before` is taken by value, so appending "Failure" leaves the caller's vector untouched.
    before.push_back("Failure");
    EndRun(context.frame, context.window, {exit_codes::kUpdateFailed, before, kResultFontSizePt});
}

}  // namespace

void ProcedureEpilogueUnrecorded(ProcedureContext& context, const std::string& reason) {
    const uint8_t code = exit_codes::kUpdateNotRecorded;
    // The ending shows the reason first, then the outcome line for kUpdateNotRecorded.
    EndRun(context.frame, context.window, {code, {reason, OutcomeLine(code)}, kResultFontSizePt});
}

// The error becomes the single line in front of "Failure".
void ProcedureEpilogueOnError(ProcedureContext& context, const std::string& error) { ShowFailure(context, {error}); }

void ProcedureEpilogue(ProcedureContext& context, bool verified, ClosingProcedure procedure,
                       const OemVersions& versions) {
    if (verified)
        ShowSuccess(context, procedure, versions);
    else
        ShowFailure(context);
}

}  // namespace nuv
