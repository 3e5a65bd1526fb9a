#include "ui/startup_sequencer.h"

#include <exception>

#include "app/config_file.h"
#include "app/input_refused.h"
#include "ui/error_display.h"
#include "ui/family_check.h"
#include "ui/image_handover.h"
#include "ui/image_selection.h"
#include "ui/program.h"
#include "ui/startup_outcomes.h"
#include "ui/timer_roles.h"
#include "ui/window_control.h"

namespace nuv {

namespace {

constexpr uint32_t kStartPauseMs = 500;
constexpr const char* kTaskKill = "C:\\Windows\\System32\\taskkill.exe";
constexpr const char* kTaskKillParameters = "/f /t /im PluginLoaderSvc.exe";

// Marks the run for ticks that arrive meanwhile, and stops Timer4 however it ends.
class RunInProgress {
public:
    explicit RunInProgress(Program& program) : program_(program) { program_.startupRunActive = true; }
    ~RunInProgress() {
        program_.startupRunActive = false;
        SetTimerEnabled(program_, kStartupSequencerTimer, false);
    }
    RunInProgress(const RunInProgress&) = delete;
    RunInProgress& operator=(const RunInProgress&) = delete;

private:
    Program& program_;
};

void RunSteps(Program& program) {
    program.session.connectionState = ConnectionState::NeverConnected;
    program.session.readFlashEcho = ReadFlashEcho::Unknown;
    // The run begins anew: no outcome yet, and none of the last unit's facts.
    program.exitCode = exit_codes::kEndedBeforeResult;
    program.report.BeginUnit();
    // An image is armed only by the run that chooses it.
    program.imageStream.bytes.clear();
    program.report.image.reset();
    program.host.clock.Sleep(kStartPauseMs);
    ReadAllSettings(program);
    if (program.settings.KillTask == 1) program.host.system.LaunchProgram(kTaskKill, kTaskKillParameters);
    CheckFamily(program);
    const ImageSelection selection = SelectUpdateImage(program);
    if (selection.result == SelectionResult::Chosen) return LoadAndHandOver(program, selection);
    // A run that chose nothing leaves nothing armed.
    program.imageStream.bytes.clear();
    ApplyFinalOutcome(program, selection);
}

}  // namespace

void Timer4Timer(Program& program) {
    if (program.startupRunActive) return;
    RunStartupSequencer(program);
}

void RunStartupSequencer(Program& program) {
    RunInProgress run(program);
    const auto end = [&program](const char* line) {
        program.imageStream.bytes.clear();
        ShowError(program, line);
        EndWithStartupError(program, line);
    };
    try {
        RunSteps(program);
    } catch (const InputRefused& refusal) {
        end(refusal.what());
    } catch (const std::exception& fault) {
        // Not a refusal but a fault of the program: the run still ends with a code and its line.
        end(fault.what());
    }
}

}  // namespace nuv
