// The result log of a run and the trace file written when the window closes.
#pragma once

#include <optional>
#include <string>

#include "platform/host.h"

namespace nuv {

struct Frame;

// "NUVDRAVlog" + yyyymmddhhnnss + ".txt".
std::string ResultLogName(const LocalTime& time);

// The local time a result log's name holds; nullopt for any other name.
std::optional<LocalTime> ResultLogTime(const std::string& name);

// Writes OperatorMessages beside the executable, named by the local time;
// a second save within the same second replaces the first. A log that cannot
// be written is not lost silently: the failure goes to the trace, the
// operator messages and standard error, and the log's lines to standard
// error; the run's exit code stays its outcome's. False then.
bool SaveResultLog(Frame& frame);

// Writes DiagnosticTrace to "Mesaage.log" beside the executable, replacing it.
void SaveTraceFile(Frame& frame);

}  // namespace nuv
