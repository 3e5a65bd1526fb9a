// Programming and verification: up to PROGRAMFAILRETRY + 1 attempts of
// erase, write, read back and compare, and the verify-only and erase-only runs.
#pragma once

#include "procedures/firmware_work.h"

namespace nuv {

// True when an attempt verified the range: the read-back equals the image
// copy, or, erasing only, is blank. A failed attempt leaves the range erased
// (except when verifying only).
bool ProgramAndVerify(ProcedureContext& context, FirmwareWork& work);

}  // namespace nuv
