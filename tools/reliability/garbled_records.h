// Records cut short or garbled. A store that writes in place, or a disk that
// lost a value's tail, can leave the pending-update record or the board
// beside it as a part of itself. Here the state a cut update leaves (the
// device half written, past its version page; the pending record) is taken
// with each of those values cut to every shorter length and garbled, and the
// next run must not call the device up to date or write over a newer one:
// the same device again, and the device repaired with a newer version.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reliability/second_runs.h"
#include "reliability/sweep_scenarios.h"

namespace nuv::reliability {

// Scenarios whose rules read the records: the version rules and the board rule.
bool GarbledRecordsApply(const SweepScenario& scenario);

struct GarbledCase {
    std::string record;   // "FWVerPending", ...
    std::string value;    // as garbled
    SecondRunResult result;
};

// sample: every sample-th garbled value of each record.
std::vector<GarbledCase> RunGarbledRecords(const SweepScenario& scenario, const std::string& folder,
                                           uint32_t sample = 1);

// The value in printable form: bytes outside ASCII as \xNN.
std::string Printable(const std::string& value);

}  // namespace nuv::reliability
