// The closing sequence that the firmware update and the load-code flow share.
#pragma once

#include <string>

#include "procedures/procedure_context.h"

namespace nuv {

// After a verified write: finish, disconnect, remove and rescan where
// configured, and find the device again in its application mode.
void ReturnToApplication(ProcedureContext& context);

enum class ClosingProcedure { FirmwareUpdate, LoadCodeFlow };

// The OEM version texts the firmware update reports on success.
struct OemVersions {
    std::string newVersion;
    std::string oldVersion;
    // False after an erase-only run: the flash holds no image, so the
    // version record is emptied.
    bool flashHoldsNewVersion = true;
    // The line of a pending-update record that could not be removed, or empty.
    std::string recordLeft;
};

// Shows the result, writes the result log (and, for the firmware update, the
// version record), sets ExitCode 0 or 16 and closes the window as CLOSEAPP says.
void ProcedureEpilogue(ProcedureContext& context, bool verified, ClosingProcedure procedure,
                       const OemVersions& versions = {});

// The ending of a firmware update that could not write its pending-update
// record (reason: the line that says so): an update that could be cut off
// without it would look finished to the next run, so it ends before any
// erase, with the device's firmware whole (ExitCode 44).
void ProcedureEpilogueUnrecorded(ProcedureContext& context, const std::string& reason);

// The failure closing of a run that an error cut off: the error, then
// "Failure", as ProcedureEpilogue shows a failure.
void ProcedureEpilogueOnError(ProcedureContext& context, const std::string& error);

}  // namespace nuv
