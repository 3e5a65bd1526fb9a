// The automatic update machine, run by the ticks of Timer1: find the device,
// switch it into flash mode, update it, and in docking mode wait for it to
// go and start over with the next one.
#pragma once

namespace nuv {

struct Program;

// One tick in the state that AutoState holds (0 to 5; any other value only
// writes its "State:" lines).
void Timer1Timer(Program& program);

}  // namespace nuv
