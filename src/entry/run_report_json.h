// The run report: one JSON document that says how a run ended, what it
// loaded, which device it found and what each step took. Asked for with
// --report=FILE; written whole or not at all (a temporary file beside it,
// then renamed), so a fleet tool never reads half a report.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host.h"

namespace nuv {

struct Program;

inline constexpr int kRunReportSchemaVersion = 1;

// The document for a run that ended with exitCode (the program's own code)
// and processExitCode (after RETURNCODETYPE), now.
std::string RunReportDocument(Program& program, uint32_t processExitCode);

// The document for a run that ended before the program started (another
// update holds the lock): no image, no device, no steps.
std::string RunReportBeforeStart(Host& host, uint8_t exitCode, uint32_t processExitCode);

// The file the report is written to first, beside its place, and then renamed.
std::string RunReportScratchPath(const std::string& path);

// Writes the report where --report names it, if it does. A report that
// cannot be written is said in one line on standard error; the exit code
// stays the run's.
void WriteRunReportIfAsked(Program& program, uint32_t processExitCode);
void WriteRunReportBeforeStartIfAsked(Host& host, uint8_t exitCode, uint32_t processExitCode);

}  // namespace nuv
