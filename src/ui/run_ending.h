// The endings of the start-up sequencer and the machines: the one ending of
// app/outcome_ending.h, on this program's window.
#pragma once

#include "app/outcome_ending.h"

namespace nuv {

struct Program;

void EndRun(Program& program, const Ending& ending);

// Whether the window is hidden ("/S"), so that nobody can act on it.
bool WindowHidden(const Program& program);

}  // namespace nuv
