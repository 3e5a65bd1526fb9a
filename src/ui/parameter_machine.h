// The automatic parameter machine, run by the ticks of Timer3: find the
// device in application mode and run the parameter update.
#pragma once

namespace nuv {

struct Program;

// One tick in the state that AutoState holds (0 to 2; any other value only
// writes its "State:" line).
void Timer3Timer(Program& program);

}  // namespace nuv
