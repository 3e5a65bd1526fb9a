// "Upgrade Parameters".
#pragma once

namespace nuv {

struct Program;

// Runs the parameter update; a click while a procedure runs does nothing.
void Button4Click(Program& program);

}  // namespace nuv
