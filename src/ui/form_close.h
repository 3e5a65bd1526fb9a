#pragma once

namespace nuv {

struct Program;

// The window's close handler: the trace saved while it is shown, a plain
// 500 ms pause, the closing handshake with the device (every handle closed),
// and the keep-awake request ended.
void FormClose(Program& program);

}  // namespace nuv
