// The pattern every ending of a run follows: the operator messages cleared
// and restyled, the message shown, the close box given back, the result log
// written, ExitCode set and the window closed when CLOSEAPP says so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nuv {

struct Program;

enum class CloseWhen { Pass, Fail };

struct RunEnding {
    int fontSizePt = 25;
    std::vector<std::string> lines;
    uint8_t exitCode = 0;
    CloseWhen closeWhen = CloseWhen::Fail;
};

// In red, as every ending but a verified update is shown.
void EndRun(Program& program, const RunEnding& ending);

// Whether the window is hidden ("/S"), so that nobody can act on it.
bool WindowHidden(const Program& program);

}  // namespace nuv
