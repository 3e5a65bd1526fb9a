// Writing the firmware image into the device's flash, with verification,
// verify-only and erase-only runs.
#pragma once

#include "procedures/procedure_context.h"

namespace nuv {

// Writes, reads back and compares the loaded image on a device connected in
// flash mode, then hands the device back and reports the result (ExitCode 0
// or 16; 161, 162, 163 for refusals before any flash change).
void FirmwareUpdate(ProcedureContext& context);

}  // namespace nuv
