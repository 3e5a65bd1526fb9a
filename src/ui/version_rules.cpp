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
void TraceUntrusted(Program& program, const std::string& pending) {
    program.diagnosticTrace.Append("An update to \"" + pending +
                                   "\" was begun and not verified: the device's version is not trusted");
}

bool DeviceVersionUntrusted(Program& program) {
    const std::optional<std::string> pending = PendingUpdate(program);
    if (pending) TraceUntrusted(program, *pending);
    return pending.has_value();
}

std::optional<double> NumberOrNone(const std::string& text, const std::string& project) {
    try {
        return NumberAfter(text, project);
    } catch (const FloatConversionError&) {
        return std::nullopt;
    }
}

// A pending version the images can be compared with: of a project, with a
// number after it. A garbled record (a planted or cut file) cannot choose.
bool Comparable(const Settings& settings, const std::string& version) {
    const std::optional<int32_t> project = ProjectOf(settings, version);
    if (version.empty() || !project) return false;
    return NumberOrNone(version, settings.ProjectNames[static_cast<std::size_t>(*project)]).has_value();
}

// A half-written device can show only the old version, the pending one, or
// an erased or garbled text. A readable version of the pending one's project
// above it cannot come from this machine's cut update: the device was
// repaired elsewhere, or is another one.
bool ShowsNewerThanPending(const Settings& settings, const std::string& device, const std::string& pending) {
    const std::optional<int32_t> project = ProjectOf(settings, pending);
    if (!project) return false;
    const std::string& name = settings.ProjectNames[static_cast<std::size_t>(*project)];
    if (device.rfind(name, 0) != 0) return false;
    const std::optional<double> deviceNumber = NumberOrNone(device, name);
    const std::optional<double> pendingNumber = NumberOrNone(pending, name);
    return deviceNumber && pendingNumber && *deviceNumber > *pendingNumber;
}

void Choose(ImageSelection& selection, int slot) {
    selection.candidateFiles[0] = selection.candidateFiles[static_cast<std::size_t>(slot)];
    selection.versionDecision = 1;
}

// pending: the version of an update that was not verified, so none newer is
// never "up to date".
void CompareWithDevice(Program& program, ImageSelection& selection, const std::string& device,
                       const std::optional<std::string>& pending) {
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
    if (selection.versionDecision != 0 || !pending) return;
    TraceUntrusted(program, *pending);
    // Never "up to date": the image of the version the device shows finishes
    // the update; without one, no image is chosen.
    if (sameVersion)
        Choose(selection, *sameVersion);
    else
        selection.versionDecision = -1;
}

// What the version rule compares the images with, for a device that answered
// in an application mode: its own text, or the pending update's version in
// its place where the text may come from this machine's cut update.
struct ComparisonBasis {
    std::string version;
    std::optional<std::string> pending;   // the record that made the device's text untrusted
};

ComparisonBasis BasisFor(Program& program, const std::string& device) {
    const std::optional<std::string> pending = PendingUpdate(program);
    if (!pending) return {device, std::nullopt};
    if (ShowsNewerThanPending(program.settings, device, *pending)) {
        program.diagnosticTrace.Append("The device shows \"" + device + "\", newer than the update to \"" +
                                       *pending + "\" that was not verified: its own version decides");
        return {device, std::nullopt};
    }
    // An erase-only run's record names no version, a garbled one none that
    // can be compared: the device's text is all there is.
    return {Comparable(program.settings, *pending) ? *pending : device, pending};
}

}  // namespace

std::string ReadCandidateVersionText(Program& program, const std::string& path) {
    ImageStream candidate;
    const ImageLoadResult loaded = LoadImageFile(program.host.files, candidate, path);
    if (!loaded) throw ImageFileError(loaded.error);
    return TextAt(candidate.bytes, kOemVersionOffset, kOemVersionLength);
}

void ApplyVersionRule(Program& program, ImageSelection& selection) {
    const std::optional<std::string> device = ConnectAndReadDeviceVersion(program);
    if (program.session.connectionState == ConnectionState::Flash) {
        // No version to read, and no working firmware to keep: the one
        // candidate repairs the device; of several, only the pending
        // version can choose.
        selection.deviceInFlashMode = true;
        const std::optional<std::string> pending = PendingUpdate(program);
        if (!pending || !Comparable(program.settings, *pending) || selection.listedCount < 2) return;
        CompareWithDevice(program, selection, *pending, pending);
        if (selection.versionDecision == 1) selection.result = SelectionResult::Chosen;
        return;
    }
    // The record is read only for a device that answered: without one there
    // is nothing to compare, and a device that arrives later is read afresh.
    if (device) {
        const ComparisonBasis basis = BasisFor(program, *device);
        CompareWithDevice(program, selection, basis.version, basis.pending);
    }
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
