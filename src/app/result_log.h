// The result log of a run and the trace file written when the window closes.
#pragma once

#include <string>

#include "platform/host.h"

namespace nuv {

struct Frame;

// "NUVDRAVlog" + yyyymmddhhnnss + ".txt".
std::string ResultLogName(const LocalTime& time);

// Writes OperatorMessages beside the executable, named by the local time;
// a second save within the same second replaces the first.
void SaveResultLog(Frame& frame);

// Writes DiagnosticTrace to "Mesaage.log" beside the executable, replacing it.
void SaveTraceFile(Frame& frame);

}  // namespace nuv
