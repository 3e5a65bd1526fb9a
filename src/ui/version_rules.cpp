#include "ui/version_rules.h"

#include <algorithm>
#include <optional>

#include "app/float_conversion.h"
#include "app/version_record.h"
#include "image/image_fields.h"
#include "image/image_file.h"
#include "image/image_layout.h"
#include "image/image_stream.h"
#include "ui/device_steps.h"
#include "ui/image_selection.h"
#include "ui/program.h"

namespace nuv {

namespace {

// The device's version text when it answers in an application mode; the
// machine then starts at "enter flash mode".
std::optional<std::string> ConnectAndReadDeviceVersion(Program& program) {
    ConnectApplication(program);
    if (program.session.connectionState != ConnectionState::Application) return std::nullopt;
    program.autoState = AutoState::EnterFlashMode;
    return ReadDeviceVersionText(program);
}

// The position of the first project name the text begins with; an empty
// entry is a beginning of every text.
std::optional<int32_t> ProjectOf(const Settings& settings, const std::string& text) {
    for (std::size_t i = 0; i < settings.ProjectNames.size(); ++i)
        if (text.rfind(settings.ProjectNames[i], 0) == 0) return static_cast<int32_t>(i);
    return std::nullopt;
}

// The version number after the project name.
double NumberAfter(const std::string& text, const std::string& project) {
    return ConvertToFloat(text.substr(std::min(project.size(), text.size())));
}

// An update begun on this machine and not verified: the device's version
// text may be the one page it got, over old or erased code.
bool DeviceVersionUntrusted(Program& program) {
    const std::optional<std::string> pending = PendingUpdate(program);
    if (!pending) return false;
    program.diagnosticTrace.Append("An update to \"" + *pending +
                                   "\" was begun and not verified: the device's version is not trusted");
    return true;
}

void Choose(ImageSelection& selection, int slot) {
    selection.candidateFiles[0] = selection.candidateFiles[static_cast<std::size_t>(slot)];
    selection.versionDecision = 1;
}

void CompareWithDevice(Program& program, ImageSelection& selection, const std::string& device) {
    if (const std::optional<int32_t> project = ProjectOf(program.settings, device)) program.projectIndex = *project;
    if (program.projectIndex == -1) return;
    const std::string& project = program.settings.ProjectNames[static_cast<std::size_t>(program.projectIndex)];
    std::optional<int> sameVersion;
    for (int slot = 0; slot < selection.listedCount; ++slot) {
        const std::string image = ReadCandidateVersionText(program, CandidatePath(selection, slot));
        if (image.rfind(project, 0) != 0) continue;
        selection.versionDecision = 0;
        const double imageNumber = NumberAfter(image, project);
        const double deviceNumber = NumberAfter(device, project);
        if (imageNumber > deviceNumber) return Choose(selection, slot);
        if (imageNumber == deviceNumber && !sameVersion) sameVersion = slot;
    }
    if (selection.versionDecision != 0 || !DeviceVersionUntrusted(program)) return;
    // Never "up to date": the image of the version the device shows finishes
    // the update; without one, no image is chosen.
    if (sameVersion)
        Choose(selection, *sameVersion);
    else
        selection.versionDecision = -1;
}

}  // namespace

std::string ReadCandidateVersionText(Program& program, const std::string& path) {
    ImageStream candidate;
    const ImageLoadResult loaded = LoadImageFile(program.host.files, candidate, path);
    if (!loaded) throw ImageFileError(loaded.error);
    return TextAt(candidate.bytes, kOemVersionOffset, kOemVersionLength);
}

void ApplyVersionRule(Program& program, ImageSelection& selection) {
    std::optional<std::string> device = ConnectAndReadDeviceVersion(program);
    // An unverified update on this machine names the version the device was
    // being given; its own text may be a half-written page or erased.
    const std::optional<std::string> pending = PendingUpdate(program);
    const bool resumable = pending && !pending->empty();
    if (resumable) device = pending;
    if (program.session.connectionState == ConnectionState::Flash) {
        // No version to read, and no working firmware to keep: the one
        // candidate repairs the device; of several, only the pending
        // version can choose.
        selection.deviceInFlashMode = true;
        if (!resumable || selection.listedCount < 2) return;
        CompareWithDevice(program, selection, *device);
        if (selection.versionDecision == 1) selection.result = SelectionResult::Chosen;
        return;
    }
    if (device) CompareWithDevice(program, selection, *device);
    selection.result = selection.versionDecision == -1  ? SelectionResult::NoneChosen
                       : selection.versionDecision == 0 ? SelectionResult::UpToDate
                                                        : SelectionResult::Chosen;
}

void ApplySameVersionRule(Program& program, ImageSelection& selection) {
    const std::optional<std::string> device = ConnectAndReadDeviceVersion(program);
    if (device && selection.listedCount == 1) {
        const std::string image = ReadCandidateVersionText(program, CandidatePath(selection, 0));
        selection.versionDecision = 1;
        if (image == *device && !DeviceVersionUntrusted(program)) {
            selection.versionDecision = 0;
            WriteFirmwareVersionRecord(program, *device);
        }
    }
    if (selection.versionDecision == 0) selection.result = SelectionResult::UpToDate;
    if (selection.versionDecision == 1) selection.result = SelectionResult::Chosen;
}

}  // namespace nuv
