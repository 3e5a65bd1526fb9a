// The window's stand-in on a terminal (Linux has no window of this program):
// the operator messages as they are appended, in the colour the window would
// give them, the progress of programming and read-back as one line redrawn
// in place, a line for each close request that waits for a running
// procedure, and the exit code at the end, all on standard error. It reads
// the model; it changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nuv {

struct Program;

class ConsoleView {
public:
    explicit ConsoleView(Program& program);

    // Writes what changed since the last call: new message lines (all lines
    // again after the messages were cleared), the answer to a close request
    // that waits for a procedure, and the progress line.
    void Refresh();
    // Brings the view up to date, ends the progress line and writes the
    // process exit code.
    void Finish(uint32_t exitCode);

private:
    void Write(const std::string& text);
    std::string ProgressLine() const;

    Program& program_;
    std::vector<std::string> shown_;
    int progress_ = 0;
    int closesSaid_ = 0;           // close requests during a procedure already answered
    bool progressShown_ = false;   // the cursor stands at the end of the progress line
};

}  // namespace nuv
