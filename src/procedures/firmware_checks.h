// What the firmware update shows and checks before it touches the flash.
#pragma once

#include "procedures/firmware_work.h"

namespace nuv {

// The preload version with the device's clock (where the row shows it), then
// the old and the new version.
void ShowVersionLines(ProcedureContext& context, const FamilyTraits& traits, const FirmwareWork& work);

// For devices that keep their boot region: the image must agree with it on
// the clock setting and on the vector table in the first 2 KB. A mismatch is
// reported, the system menu given back and ExitCode set (162, 163); the
// flash stays untouched.
bool PassesCompatibilityChecks(ProcedureContext& context, const FamilyTraits& traits, const FirmwareWork& work);

}  // namespace nuv
