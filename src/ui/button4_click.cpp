#include "ui/button4_click.h"

#include "procedures/parameter_update.h"
#include "ui/program.h"

namespace nuv {

void Button4Click(Program& program) { ParameterUpdate(program.procedures); }

}  // namespace nuv
