/*
 * Chooses how a native run shows itself: with a console view refreshed on each observed repaint,
 * or as a plain run.
 */
#include "entry/console_run.h"

#include "app/switches.h"
#include "entry/entry.h"
#include "platform/observed_event_loop.h"
#include "ui/console_view.h"
#include "ui/program.h"

namespace nuv {

uint32_t RunWithConsoleView(Host& host) {
    ConsoleView* view = nullptr;
    // The view looks at the program whenever the window would repaint.
    ObservedEventLoop loop(host.loop, [&view] {
        if (view != nullptr) view->Refresh();
    });
    // Every service is the host's own except the loop, which is the observing one.
    Host observed{host.clock, loop, host.profiles, host.records, host.system, host.files,
                  host.devices, host.args, host.exeDir, host.workDir, host.window};
    Program program(observed);
    // With "/S" no view is made, so the observer's null check keeps repaints harmless.
    if (FindSwitch(program, "/S", nullptr) != -1) return RunProgram(program);
    ConsoleView console(program);
    view = &console;
    console.Refresh();
    const uint32_t code = RunProgram(program);
    console.Finish(code);
    return code;
}

uint32_t RunOnNativeHost(NativeHost& native) { return RunOnNativeHost(native, native.host()); }

uint32_t RunOnNativeHost(NativeHost& native, Host& host) {
    return native.ErrorsOnTerminal() ? RunWithConsoleView(host) : RunProgram(host);
}

}  // namespace nuv
