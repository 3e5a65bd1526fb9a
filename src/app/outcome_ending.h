// The one way a run ends with an outcome: the title bar's system menu given
// back, the operator messages cleared, styled (green for success, red for
// every other outcome) and given the outcome's lines, the result log written
// when the outcome has one, ExitCode set, and the window closed when the
// outcome's CLOSEAPP setting says so.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nuv {

struct Frame;

// The two effects an ending has on the window; the ui implements them on Form1.
class EndingWindow {
public:
    virtual ~EndingWindow() = default;
    // Gives the title bar its system menu and close box back, so that the
    // operator can close the window once a run has ended or been refused.
    virtual void GiveBackSystemMenu() = 0;
    // Closes the main window (PASS or FAIL of CLOSEAPP). The caller's
    // remaining steps still run; the program ends after the current event.
    virtual void CloseMainWindow() = 0;
};

struct Ending {
    uint8_t code = 0;                 // a row of the outcome table
    std::vector<std::string> lines;   // none: the outcome's own line
    std::optional<int> fontSizePt;    // none: the size in use stays
};

// afterLog runs between the result log and ExitCode: a verified result is
// shown for a while before the code says so.
void EndRun(Frame& frame, EndingWindow& window, const Ending& ending, const std::function<void()>& afterLog = {});

}  // namespace nuv
