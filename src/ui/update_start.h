// Starting the update machine from the Update-button layout: by the operator
// (CTRL and "Update"), or by the start-up run for a device found already in
// flash mode.
#pragma once

namespace nuv {

struct Program;

// Runs the update machine's timer and the warning blink, shows the updating
// layout and clears the operator messages and the version line.
void StartUpdate(Program& program);

}  // namespace nuv
