#include "ui/image_handover.h"

#include <optional>
#include <string>

#include "app/exit_code.h"
#include "image/checksum_choice.h"
#include "image/image_file.h"
#include "image/image_layout.h"
#include "protocol/chip_identification.h"
#include "protocol/family_traits.h"
#include "ui/device_steps.h"
#include "ui/image_report.h"
#include "ui/image_selection.h"
#include "ui/layouts.h"
#include "ui/program.h"
#include "ui/run_ending.h"
#include "ui/show_image_version.h"
#include "ui/startup_outcomes.h"
#include "ui/timer_roles.h"
#include "ui/update_start.h"
#include "ui/window_control.h"

namespace nuv {

namespace {

// "Device not found" in the Update-button way: the outcome's second line.
constexpr std::string_view kNoDeviceForButton = OutcomeOf(exit_codes::kDeviceNotFound).lines[1];
constexpr const char* kInstructions[] = {
    "Instructions:",
    "Step 1: ",
    "Close any other applications that are running.",
    "Step 2: ",
    "Keep power adapter connecting with Tablet PC.",
    "Step 3: ",
    "Press and hold CTRL key on the keyboard and tap Update button on the screen.",
};

// A device found at start-up tells the update machine where to start.
void StartWhereTheDeviceIs(Program& program) {
    const ConnectionState state = program.session.connectionState;
    if (state == ConnectionState::Application) program.autoState = AutoState::EnterFlashMode;
    if (state == ConnectionState::Flash) program.autoState = AutoState::Update;
}

// A fixed-position size is checked by the chip's class, which needs the device.
bool PassesChecksumAtStartup(Program& program) {
    const std::vector<uint8_t>& image = program.imageStream.bytes;
    DeviceSession& session = program.session;
    if (IsFixedPositionSize(program.imageStream.Size())) {
        const FamilyTraits& family = TraitsOfFamily(session.deviceKind.family);
        if (family.identifiesChipAtStartup) Connect(program, family.application.mode);
        StartWhereTheDeviceIs(program);
    }
    const ConnectionState connection = session.connectionState;
    const std::optional<ChecksumRow> row =
        StartupChecksumRow(program.imageStream.Size(), program.settings.SpecialBinSizeKb,
                           static_cast<int32_t>(connection), [&] { return IdentifyChip(session, connection).value_or(0); });
    NoteChecksumRow(program, row);
    return !row || PassesChecksum(image, *row);
}

void ShowDeviceVersion(Program& program) {
    if (const std::optional<std::string> version = ReadDeviceVersionText(program))
        program.form.Label2.caption = "Current firmware version: " + *version;
}

// Nobody can see a hidden window, let alone press CTRL and "Update" on it.
void EndUnconfirmable(Program& program) {
    program.imageStream.bytes.clear();
    EndRun(program, {exit_codes::kAwaitsConfirmation, {}, 25});
}

void NoDeviceForUpdateButton(Program& program) {
    program.imageStream.bytes.clear();
    program.operatorMessages.Clear();
    program.operatorMessages.Append(std::string(kNoDeviceForButton));
    SetWideLayout(program);
    program.form.Button6.enabled = true;
    if (WindowHidden(program)) EndRun(program, {exit_codes::kDeviceNotFound, {std::string(kNoDeviceForButton)}, 25});
}

void WaitForUpdateButton(Program& program) {
    DeviceSession& session = program.session;
    // Without a search in this run (no rule that connects) an attached device
    // would be reported missing, and under "/S" end with "not found".
    if (session.connectionState == ConnectionState::NeverConnected) {
        ConnectApplication(program);
        StartWhereTheDeviceIs(program);
    }
    if (session.deviceTable.MatchedCount == 0) return NoDeviceForUpdateButton(program);
    SetWideLayout(program);
    program.operatorMessages.Clear();
    for (const char* line : kInstructions) program.operatorMessages.Append(line);
    ShowImageVersion(program);
    program.form.Button5.enabled = true;
    program.form.Button6.enabled = true;
    if (session.connectionState == ConnectionState::Application) ShowDeviceVersion(program);
    if (session.connectionState == ConnectionState::Flash) {
        // A device already in flash mode is updated without waiting for the operator.
        return StartUpdate(program);
    }
    if (WindowHidden(program)) EndUnconfirmable(program);
}

}  // namespace

void LoadAndHandOver(Program& program, const ImageSelection& selection) {
    const ImageLoadResult loaded = LoadImageFile(program.host.files, program.imageStream, CandidatePath(selection, 0));
    if (!loaded) throw ImageFileError(loaded.error);
    NoteLoadedImage(program, CandidatePath(selection, 0));
    const bool block = program.imageStream.Size() == kBlockImageSize;
    if (block && !TraitsOfFamily(program.session.deviceKind.family).loadCodeBlocks) {
        // A docking re-run runs inside a tick of the update machine.
        if (program.host.loop.TimerRunning(kUpdateMachineTimer)) return EndWithParameterImageWhileDocking(program);
        return SetTimerEnabled(program, kParameterMachineTimer, true);
    }
    if (!block && program.settings.ChecksumMode == 1 && !PassesChecksumAtStartup(program)) {
        program.imageStream.bytes.clear();
        return EndWithChecksumFailure(program);
    }
    if (program.settings.UpdateButton == 0) return SetTimerEnabled(program, kUpdateMachineTimer, true);
    WaitForUpdateButton(program);
}

}  // namespace nuv
