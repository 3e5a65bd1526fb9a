#include "app/result_log.h"
#include "app/version_record.h"
#include "device/wait_helper.h"
#include "procedures/exit_codes.h"
#include "procedures/procedure_completion.h"

namespace nuv {

namespace {

constexpr int kResultFontSizePt = 16;

void ShowSuccess(ProcedureContext& context, ClosingProcedure procedure, const OemVersions& versions) {
    Frame& frame = context.frame;
    LineLog& messages = frame.operatorMessages;
    if (frame.settings.ShowTrace == 0) context.window.ShowFinishedPicture();
    messages.fontColour = colours::kGreen;
    if (procedure == ClosingProcedure::FirmwareUpdate) {
        messages.Append("New OEM Version: " + versions.newVersion + "\n");
        messages.Append(frame.runtime.DefaultPatchUsed != 0 ? std::string("Old OEM Version: ")
                                                             : "Old OEM Version: " + versions.oldVersion + "\n");
        // An erased device holds no firmware: the record must not name the old one.
        WriteFirmwareVersionRecord(frame, versions.flashHoldsNewVersion ? versions.newVersion : std::string());
    }
    messages.Append("Success");
    SaveResultLog(frame);
    messages.Clear();
    messages.Append("Instructions:");
    messages.Append("Waiting a few seconds...");
    WaitWithEvents(context.session, static_cast<uint32_t>(frame.settings.DelayMs / 2));
    frame.exitCode = exit_codes::kSuccess;
    if (frame.runtime.CloseOnPass != 0) context.window.CloseMainWindow();
    if (procedure == ClosingProcedure::FirmwareUpdate)
        context.window.SetVersionLine("Current firmware version: " + versions.newVersion);
}

void ShowFailure(ProcedureContext& context) {
    Frame& frame = context.frame;
    frame.operatorMessages.fontColour = colours::kRed;
    frame.operatorMessages.Append("Failure");
    SaveResultLog(frame);
    frame.exitCode = exit_codes::kUpdateFailed;
    if (frame.runtime.CloseOnFail != 0) context.window.CloseMainWindow();
}

}  // namespace

void ProcedureEpilogueOnError(ProcedureContext& context, const std::string& error) {
    context.window.GiveBackSystemMenu();
    LineLog& messages = context.frame.operatorMessages;
    messages.Clear();
    messages.fontSizePt = kResultFontSizePt;
    messages.Append(error);
    ShowFailure(context);
}

void ProcedureEpilogue(ProcedureContext& context, bool verified, ClosingProcedure procedure,
                       const OemVersions& versions) {
    context.window.GiveBackSystemMenu();
    context.frame.operatorMessages.Clear();
    context.frame.operatorMessages.fontSizePt = kResultFontSizePt;
    if (verified)
        ShowSuccess(context, procedure, versions);
    else
        ShowFailure(context);
}

}  // namespace nuv
