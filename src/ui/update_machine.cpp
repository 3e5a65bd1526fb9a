#include "ui/update_machine.h"

#include <string>
#include <vector>

#include "app/exit_code.h"
#include "image/image_fields.h"
#include "image/image_layout.h"
#include "protocol/family_traits.h"
#include "ui/device_steps.h"
#include "ui/flash_mode_entry.h"
#include "ui/layouts.h"
#include "ui/machine_steps.h"
#include "ui/program.h"
#include "ui/startup_sequencer.h"
#include "ui/timer_roles.h"
#include "ui/window_control.h"

namespace nuv {

namespace {

constexpr const char* kFinding = "Finding Device ...";

bool Docking(const Program& program) { return program.settings.DockingBurn != 0; }

void ResetMessageStyle(Program& program) {
    program.operatorMessages.fontSizePt = 8;
    program.operatorMessages.fontColour = colours::kWindowText;
}

void HideAlarm(Program& program) {
    program.form.Panel1.visible = false;
    program.form.Image8.visible = false;
    SetTimerEnabled(program, kAlarmBlinkTimer, false);
}

void BeginStep(Program& program, ReportStep step) { program.report.BeginStep(step, program.host.clock.TickCount()); }

void EndStep(Program& program, ReportStep step, bool succeeded) {
    program.report.EndStep(step, program.host.clock.TickCount(), succeeded);
}

void StartSearch(Program& program) {
    BeginStep(program, ReportStep::Search);
    ResetMessageStyle(program);
    ShowOnly(program, kFinding);
    ConnectApplication(program);
    program.autoState = AutoState::WaitForDevice;
}

// The unit taken up has no outcome yet: the last one's does not speak for
// it, nor do that unit's facts in the run report. A start-up re-run since
// the last outcome has begun the unit's facts already, and noted some.
void TakeUpUnit(Program& program) {
    if (program.exitCode != exit_codes::kEndedBeforeResult) program.report.BeginUnit();
    program.exitCode = exit_codes::kEndedBeforeResult;
}

// In docking mode, a device that stays away past the half-way tick makes the
// start-up sequencer run again: the next device may need another image.
void WaitForDevice(Program& program) {
    const int32_t halfWay = HalfWayTick(program);
    ++program.stateCount;
    if (Docking(program) && program.stateCount > halfWay) {
        Timer4Timer(program);
        program.autoState = AutoState::StartSearch;
        program.stateCount = 0;
        // A re-run that reached an outcome refused the next device.
        if (program.exitCode != exit_codes::kEndedBeforeResult) {
            program.autoState = AutoState::WaitForRemoval;
            return;
        }
    }
    if (program.stateCount > program.settings.MaxStateCount) {
        EndStep(program, ReportStep::Search, false);
        NotFoundEnding(program, kUpdateMachineTimer, 1, exit_codes::kDeviceNotFound);
    }
    // Without an image (a docking re-run refused) a device is not taken up:
    // the next re-run decides what it gets.
    if (!program.imageStream.bytes.empty()) {
        if (program.allowedSteps.SayApplicationMode()) {
            program.autoState = AutoState::EnterFlashMode;
            ShowOnly(program, kFinding);
        }
        if (program.allowedSteps.SayFlashMode()) {
            program.autoState = AutoState::Update;
            ShowOnly(program, kFinding);
        }
        if (program.autoState == AutoState::EnterFlashMode || program.autoState == AutoState::Update) {
            EndStep(program, ReportStep::Search, true);
            if (Docking(program)) TakeUpUnit(program);
        }
    }
    // A device found in this very tick is not disconnected again: the next
    // state would run on without it (inside the rescan's wait, too).
    if (!Docking(program) && program.stateCount == halfWay && program.autoState == AutoState::WaitForDevice)
        MidWayRescan(program);
}

void SwitchToFlashMode(Program& program) {
    program.form.Label2.caption = "Current firmware version: ";
    HideAlarm(program);
    ShowOnly(program, kFinding);
    program.stateCount = 0;
    BeginStep(program, ReportStep::ModeSwitch);
    EnterFlashModeAndReconnect(program);
    program.autoState = AutoState::WaitForFlashMode;
}

// As in state 1, the rescan is for a device not seen yet: a tick inside its
// wait would otherwise start the update on a disconnected device.
void WaitForFlashMode(Program& program) {
    ++program.stateCount;
    if (program.stateCount > program.settings.MaxStateCount) {
        EndStep(program, ReportStep::ModeSwitch, false);
        NotFoundEnding(program, kUpdateMachineTimer, 3, exit_codes::kFlashModeNotFound);
    }
    if (program.allowedSteps.SayFlashMode()) {
        EndStep(program, ReportStep::ModeSwitch, true);
        program.autoState = AutoState::Update;
        ShowOnly(program, kFinding);
    }
    if (program.stateCount == HalfWayTick(program) && program.autoState == AutoState::WaitForFlashMode)
        MidWayRescan(program);
}

// After a verified firmware update the unit on the dock, back in its
// application firmware, must give the image's version text. One that gives
// another is the next unit, swapped in while the update finished (its waits
// hide the gap between the two): it is taken up as a unit docked after a gap
// would be. Verify-only and erase-only runs leave no version to ask for.
// The read has one try per chunk: 101 tries would hold the window about
// 101 s on a unit pulled off during it, which a failed transfer shows has
// left. An answer refused as another request's says nothing of the unit:
// the next tick asks again.
bool OtherVersionDocked(Program& program) {
    const std::vector<uint8_t>& image = program.imageStream.bytes;
    if (program.exitCode != exit_codes::kSuccess || program.runtime.SwitchMode != 0 ||
        !program.allowedSteps.SayApplicationMode() || image.size() < kOemVersionOffset + kOemVersionLength)
        return false;
    const VersionBuffer written = OemVersionField(image);
    const QuickVersionRead docked = ReadDeviceVersionTextOnce(program);
    switch (docked.end) {
        case MemoryRead::Read: return docked.text != reinterpret_cast<const char*>(written.data());
        case MemoryRead::TransferFailed: return true;
        case MemoryRead::AnswerRefused: return false;
    }
    return false;
}

// Whether the unit updated last is no longer the one on the dock. A unit the
// hand-back brought back in its application firmware does not go into flash
// mode by itself: a device in flash mode is another one.
bool UnitSwapped(Program& program) {
    if (program.unitHandedBack && program.allowedSteps.SayFlashMode()) return true;
    return OtherVersionDocked(program);
}

// The device is still there while it allows any step, or while it answers
// at all: a device whose image size the connection rejected (no image armed
// after a refused run) is still attached.
void WaitForRemoval(Program& program) {
    Form1& form = program.form;
    program.allowedSteps = {};
    DrawAllowedSteps(form, program.allowedSteps);
    const ConnectOutcome outcome = ConnectApplication(program);
    const bool present = program.allowedSteps.Any() || outcome != ConnectOutcome::NotConnected;
    if (present && !(Docking(program) && UnitSwapped(program))) return;
    program.autoState = AutoState::StartSearch;
    program.stateCount = 0;
    program.unitHandedBack = false;
    ResetMessageStyle(program);
    form.Label2.caption.clear();
}

void RunUpdateProcedure(Program& program) {
    const bool loadCode = TraitsOfFamily(program.session.deviceKind.family).loadCodeBlocks &&
                          program.imageStream.Size() == kBlockImageSize;
    ProcedureEntries& entries = program.procedureEntries;
    (loadCode ? entries.loadCodeFlow : entries.firmwareUpdate)(program.procedures);
}

void Update(Program& program) {
    HideAlarm(program);
    ShowOnly(program, "Found Device!");
    SetTimerEnabled(program, kUpdateMachineTimer, false);
    ShowStepPicture(program, 2);
    program.form.Label2.caption.clear();
    RunUpdateProcedure(program);
    program.unitHandedBack = program.session.connectionState == ConnectionState::Application;
    if (program.exitCode == exit_codes::kUpdateFailed) SetTimerEnabled(program, kAlarmBlinkTimer, true);
    if (program.exitCode == 0) {
        ShowOnly(program, "Instructions:");
        program.operatorMessages.Append(Docking(program) ? "Firmware update is completed and reinsert a new device."
                                                         : "Firmware update is completed and soon close menu.");
    }
    SetFinishedLayout(program);
    if (Docking(program)) {
        program.autoState = AutoState::WaitForRemoval;
        SetTimerEnabled(program, kUpdateMachineTimer, true);
    }
    WaitForRemoval(program);
}

}  // namespace

void Timer1Timer(Program& program) {
    const std::string line = "State:" + std::to_string(static_cast<int32_t>(program.autoState));
    if (program.autoState != AutoState::WaitForRemoval) program.operatorMessages.Append(line);
    program.diagnosticTrace.Append(line);
    switch (program.autoState) {
        case AutoState::StartSearch: return StartSearch(program);
        case AutoState::WaitForDevice: return WaitForDevice(program);
        case AutoState::EnterFlashMode: return SwitchToFlashMode(program);
        case AutoState::WaitForFlashMode: return WaitForFlashMode(program);
        case AutoState::Update: return Update(program);
        case AutoState::WaitForRemoval: return WaitForRemoval(program);
    }
}

}  // namespace nuv
