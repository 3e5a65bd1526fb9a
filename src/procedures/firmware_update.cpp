#include "procedures/firmware_update.h"

#include <cstdio>
#include <optional>
#include <string>

#include "app/exit_code.h"
#include "app/readback_dump.h"
#include "app/version_record.h"
#include "image/image_fields.h"
#include "procedures/firmware_attempts.h"
#include "procedures/firmware_checks.h"
#include "procedures/firmware_range.h"
#include "procedures/firmware_work.h"
#include "procedures/flash_steps.h"
#include "procedures/procedure_completion.h"
#include "procedures/procedure_guard.h"
#include "procedures/procedure_run.h"
#include "procedures/switch_mode.h"

namespace nuv {

namespace {

std::string StartLine(const FirmwareRange& range) {
    char line[64];
    std::snprintf(line, sizeof line, "Start Load Code Flow(0x%06X ~ 0x%06X).", static_cast<unsigned>(range.start),
                  static_cast<unsigned>(range.imageLength));
    return line;
}

std::string TotalTimeLine(uint32_t elapsedMs) {
    return "Total Time: " + std::to_string(elapsedMs / 1000) + " s\n";
}

// After an erase-only run the flash holds no image, so no version is claimed for it.
OemVersions ReportedVersions(const FirmwareWork& work, int32_t switchMode) {
    if (switchMode == switch_mode::kEraseOnly) return {"", TextOf(work.oldOemVersion), false, {}};
    return {TextOf(work.newOemVersion), TextOf(work.oldOemVersion), true, {}};
}

// Just before the flash first changes, after every check: a refused run
// leaves the flash as it was and no record. The OEM version lies on an early
// page: a run cut off after it leaves a device that shows the new version
// over old or erased code, and the record keeps the next run from believing
// it. False when it could not be written, with the line that says why.
bool NotePendingUpdate(ProcedureContext& context, const FirmwareWork& work, std::string& reason) {
    const int32_t mode = context.frame.runtime.SwitchMode;
    if (mode == switch_mode::kVerifyOnly) return true;
    return WritePendingUpdateRecord(context.frame, mode == switch_mode::kEraseOnly ? "" : TextOf(work.newOemVersion),
                                    reason);
}

// A verified read-back proves the flash holds the whole image, in a
// verify-only run too; an erased flash holds none. The line of a record that
// stays goes to the result log, beside the success.
std::string NoteVerifiedImage(ProcedureContext& context, bool verified) {
    std::string reason;
    if (verified && context.frame.runtime.SwitchMode != switch_mode::kEraseOnly)
        RemovePendingUpdateRecord(context.frame, reason);
    return reason;
}

// Programs and verifies the prepared range, then closes the run.
void ProgramAndClose(ProcedureContext& context, FirmwareWork work) {
    context.frame.operatorMessages.Append(StartLine(work.range));
    Clock& clock = context.session.clock;
    const uint32_t started = clock.TickCount();
    const bool verified = ProgramAndVerify(context, work);
    OemVersions versions = ReportedVersions(work, context.frame.runtime.SwitchMode);
    versions.recordLeft = NoteVerifiedImage(context, verified);
    work = FirmwareWork{};
    AppendToBothLogs(context, TotalTimeLine(clock.TickCount() - started));
    if (verified) ReturnToApplication(context);
    ProcedureEpilogue(context, verified, ClosingProcedure::FirmwareUpdate, versions);
}

// The clock and vector-table checks need the device's first 2 KB. When they
// could not be read, a refusal would blame the image for a lost link: the
// run fails instead, with the flash untouched, and the next run can try again.
void FailUnreadDevice(ProcedureContext& context) {
    context.frame.diagnosticTrace.Append("The device's first 2 KB could not be read: no clock or vector-table check");
    ProcedureEpilogue(context, false, ClosingProcedure::FirmwareUpdate);
}

// Where the chip class chooses the row, taking an unread class as 0 could
// write a device that needs its whole image only from 0x2000 and still
// verify: the run fails instead, before any flash change, and the next run
// can identify the chip again.
void FailUnidentifiedChip(ProcedureContext& context) {
    context.frame.diagnosticTrace.Append("The chip's identification could not be read: the range to write is unknown");
    ProcedureEpilogue(context, false, ClosingProcedure::FirmwareUpdate);
}

void UpdateFirmware(ProcedureContext& context) {
    if (context.frame.runtime.SwitchMode == switch_mode::kVerifyOnly) RemoveReadBackDump(context.frame);
    const std::optional<ChipClass> chipClass =
        IdentifyChipForUpdate(context.session, ConnectionState::Flash, context.session.deviceKind.family);
    const DeviceKind& kind = context.session.deviceKind;
    if (chipClass) context.frame.report.device.chipClass = *chipClass;
    if (!chipClass && ChipClassMatters(kind.family)) return FailUnidentifiedChip(context);
    const FamilyTraits& traits = TraitsOf(kind, chipClass.value_or(0));
    const UpdateTraits& update = traits.update;
    const std::optional<FirmwareRange> range = FirmwareRangeOf(context.image.Size(), update.wholeImage);
    if (!range) {
        context.frame.operatorMessages.Append(OutcomeLine(exit_codes::kImageTooShort));
        context.frame.exitCode = exit_codes::kImageTooShort;
        return;
    }

    FirmwareWork work = PrepareFirmwareWork(context, update, *range);
    // From here every ending but a verified image leaves the device in flash
    // mode, where the board rule reads no revision: the board is kept for it.
    if (context.frame.runtime.SwitchMode != switch_mode::kVerifyOnly) NoteUpdateBoard(context.frame);
    ShowVersionLines(context, traits, work);
    if (update.checksCompatibility) {
        if (!work.deviceHeadRead) {
            FailUnreadDevice(context);
            return;
        }
        if (!PassesCompatibilityChecks(context, traits, work)) return;
        FillVersionCopySlot(work.imageCopy, work.newVersion);
    }
    std::string reason;
    if (!NotePendingUpdate(context, work, reason)) return ProcedureEpilogueUnrecorded(context, reason);
    ProgramAndClose(context, std::move(work));
}

}  // namespace

void FirmwareUpdate(ProcedureContext& context) {
    const ProcedureRun run(context);
    if (!run.started()) return;
    RunGuarded(context, exit_codes::kUpdateFailed, [&] { UpdateFirmware(context); },
               [&](const std::string& error) { ProcedureEpilogueOnError(context, error); });
}

}  // namespace nuv
