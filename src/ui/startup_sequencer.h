// The start-up sequencer, run by the ticks of Timer4 and again by the update
// machine in docking mode.
#pragma once

namespace nuv {

struct Program;

// Timer4's tick. A tick that arrives while a run is in progress starts no
// second run.
void Timer4Timer(Program& program);

// One run: configuration and switches, the family check, the image choice,
// then a machine, the Update-button way, or an ending with its exit code.
// An error that ends the run early is shown once, logged, and ends it with
// exit code 37; it leaves no image loaded. Every run ends by stopping Timer4.
void RunStartupSequencer(Program& program);

}  // namespace nuv
