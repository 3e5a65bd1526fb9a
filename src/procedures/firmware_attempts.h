// Programming and verification: up to PROGRAMFAILRETRY + 1 attempts of
// erase, write, read back and compare, and the verify-only and erase-only runs.
#pragma once

#include <cstdint>

#include "procedures/firmware_work.h"

namespace nuv {

// How long failed attempts may go on before no further one starts. A real
// update takes minutes; a stuck page retried as often as PROGRAMFAILRETRY
// allows, with the longest pauses, would take days and erase the range
// hundreds of times.
inline constexpr uint32_t kAttemptsTimeBudgetMs = 4 * 60 * 60 * 1000;   // 4 hours

// True when an attempt verified the range: the read-back equals the image
// copy, or, erasing only, is blank. A failed attempt leaves the range erased
// (except when verifying only). Once the attempts have run longer than their
// time budget, a failed one is the last, with a line in both logs.
bool ProgramAndVerify(ProcedureContext& context, FirmwareWork& work);

}  // namespace nuv
