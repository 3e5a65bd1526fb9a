#include "entry/entry.h"

#include <exception>

#include "app/exit_code.h"
#include "app/switches.h"
#include "entry/run_report_json.h"
#include "platform/timer_loop.h"
#include "protocol/family_table_check.h"
#include "ui/error_display.h"
#include "ui/event_dispatch.h"
#include "ui/form_create.h"
#include "ui/program.h"
#include "ui/window_description.h"

namespace nuv {

uint32_t RunProgram(Program& program) {
    AssertFamilyTableConsistent();
    try {
        if (FindSwitch(program, "/S", nullptr) != -1) program.form.shown = false;
        program.host.loop.SetDispatcher([&program](const WindowEvent& event) {
            DispatchWindowEvent(program, event);
        });
        // The system may end the process once the session's end is handled:
        // the report says what is known then, and is replaced if the run goes on.
        program.afterSessionEnd = [&program] { WriteRunReportIfAsked(program, ProcessExitCode(program)); };
        CreateMainWindow(program);
        AttachWindowView(program);
        program.host.loop.RunUntilClosed();
    } catch (const TimeLimitCut&) {
        throw;   // for the simulated run that set the limit
    } catch (const std::exception& error) {
        ShowError(program, error.what());
    } catch (...) {
        ShowError(program, "");
    }
    program.host.loop.SetDispatcher(nullptr);
    const uint32_t code = ProcessExitCode(program);
    WriteRunReportIfAsked(program, code);
    return code;
}

uint32_t RunProgram(Host& host) {
    Program program(host);
    return RunProgram(program);
}

}  // namespace nuv
