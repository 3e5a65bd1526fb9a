// A window hidden by "/S" cannot be closed by anyone, so it closes itself as
// soon as nothing more can happen: no start-up run, update machine or
// parameter machine pending (Timer4, Timer1, Timer3) and no procedure
// running. The blink timers alone keep nobody waiting. Docking mode keeps
// Timer1 running and so goes on. A shown window is never closed this way.
#pragma once

namespace nuv {

struct Program;

// Called between handlers.
void CloseIdleHiddenWindow(Program& program);

}  // namespace nuv
