/*
 * Ends a run in a fixed order: system menu back, messages cleared, restyled and refilled, result
 * log, caller's hook, exit code, then an optional close, with the outcome's row deciding the log
 * and the CLOSEAPP value.
 */
#include "app/outcome_ending.h"

#include "app/colour.h"
#include "app/exit_code.h"
#include "app/frame.h"
#include "app/outcome_table.h"
#include "app/result_log.h"

namespace nuv {

namespace {

// Never keeps the window open whatever CLOSEAPP holds; the others read the runtime values.
bool ClosesNow(const RuntimeSettings& runtime, CloseRule rule) {
    switch (rule) {
    case CloseRule::OnPass:
        return runtime.CloseOnPass != 0;
    case CloseRule::OnFail:
        return runtime.CloseOnFail != 0;
    case CloseRule::Never:
        break;
    }
    return false;
}

}  // namespace

void EndRun(Frame& frame, EndingWindow& window, const Ending& ending, const std::function<void()>& afterLog) {
    const Outcome& outcome = OutcomeOf(ending.code);
    LineLog& messages = frame.operatorMessages;
    window.GiveBackSystemMenu();
    messages.Clear();
    if (ending.fontSizePt) messages.fontSizePt = *ending.fontSizePt;
    messages.fontColour = ending.code == exit_codes::kSuccess ? colours::kGreen : colours::kRed;
    if (ending.lines.empty())
        messages.Append(OutcomeLine(ending.code));
    else
        for (const std::string& line : ending.lines) messages.Append(line);
    // SaveResultLog writes the messages just filled, so it must follow the appends.
    if (outcome.log != ResultLog::None) SaveResultLog(frame);
    if (afterLog) afterLog();
    // Set after the log and the hook, so until then ExitCode keeps its earlier value.
    frame.exitCode = ending.code;
    if (ClosesNow(frame.runtime, outcome.close)) window.CloseMainWindow();
}

}  // namespace nuv
