#include "ui/run_ending.h"

#include "ui/program.h"

namespace nuv {

void EndRun(Program& program, const Ending& ending) { EndRun(program, program.window, ending); }

bool WindowHidden(const Program& program) { return !program.form.shown; }

}  // namespace nuv
