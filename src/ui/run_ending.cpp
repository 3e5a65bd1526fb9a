/*
 * Ends a run on the window: the ending's lines in red at its font size, the system menu given
 * back, the result log saved, the exit code set, and the window closed when the chosen close
 * setting is nonzero.
 */
#include "ui/run_ending.h"

#include "app/result_log.h"
#include "ui/layouts.h"
#include "ui/program.h"
#include "ui/window_control.h"

namespace nuv {

void EndRun(Program& program, const RunEnding& ending) {
    LineLog& messages = program.operatorMessages;
    messages.Clear();
    messages.fontSizePt = ending.fontSizePt;
    messages.fontColour = colours::kRed;
    for (const std::string& line : ending.lines) messages.Append(line);
    SetSystemMenu(program, true);
    SaveResultLog(program);
    program.exitCode = ending.exitCode;
    const RuntimeSettings& runtime = program.runtime;
    // Any closeWhen other than Pass uses CloseOnFail.
    const int32_t close = ending.closeWhen == CloseWhen::Pass ? runtime.CloseOnPass : runtime.CloseOnFail;
    if (close != 0) CloseMainWindow(program);
}

bool WindowHidden(const Program& program) { return !program.form.shown; }

}  // namespace nuv
