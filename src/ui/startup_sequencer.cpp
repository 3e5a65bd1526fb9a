#include "ui/startup_sequencer.h"

#include "ui/program.h"
#include "ui/window_control.h"

namespace nuv {

namespace {

class RunInProgress {
public:
    explicit RunInProgress(Program& program) : program_(program) { program_.startupRunActive = true; }
    ~RunInProgress() {
        program_.startupRunActive = false;
        SetTimerEnabled(program_, kTimer4, false);
    }
    RunInProgress(const RunInProgress&) = delete;
    RunInProgress& operator=(const RunInProgress&) = delete;

private:
    Program& program_;
};

}  // namespace

void Timer4Timer(Program& program) {
    if (program.startupRunActive) return;
    RunInProgress run(program);
    RunStartupSequencer(program);
}

void RunStartupSequencer(Program& program) { SetTimerEnabled(program, kTimer4, false); }

}  // namespace nuv
