/*
 * Forwards the "Upgrade Parameters" click to the procedure entries' parameter update.
 */
#include "ui/button4_click.h"

#include "ui/program.h"

namespace nuv {

void Button4Click(Program& program) { program.procedureEntries.parameterUpdate(program.procedures); }

}  // namespace nuv
