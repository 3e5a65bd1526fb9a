#include "ui/image_selection.h"

#include <algorithm>
#include <optional>
#include <string>

#include "app/switches.h"
#include "app/version_record.h"
#include "device/device_maintenance.h"
#include "platform/path_separator.h"
#include "ui/program.h"
#include "ui/version_rules.h"

namespace nuv {

namespace {

// The value of "/F", or none when the switch is not given. "/F" alone has
// the empty value, which names no file.
std::optional<std::string> FileSwitchValue(const Program& program) {
    SwitchValueBuffer buffer{};
    if (FindSwitch(program, "/F", &buffer) == -1) return std::nullopt;
    return std::string(buffer.begin(), std::find(buffer.begin(), buffer.end(), '\0'));
}

// Rule F. The value is already upper case; slot 0 takes the name as the
// search listed it, so that a case-sensitive file system finds the file.
void ApplyFileRule(ImageSelection& selection, const std::string& value) {
    selection.result = SelectionResult::NoneChosen;
    if (value.empty()) return;
    for (const std::string& file : selection.candidateFiles) {
        if (file.empty() || UpperCase(file) != value) continue;
        selection.candidateFiles[0] = file;
        selection.result = SelectionResult::Chosen;
        return;
    }
}

// The revision of the present device with MainHWid, else of the first
// alternative ID that is present, which then replaces MainHWid; 0 for none.
int32_t FindBoardRevision(Program& program) {
    Settings& settings = program.settings;
    int32_t revision = FindDeviceRevision(program.session, program.runtime.MainHWid);
    for (std::size_t i = 0; revision == 0 && i < settings.OtherHWids.size(); ++i) {
        const std::string& other = settings.OtherHWids[i];
        if (other.empty()) continue;
        revision = FindDeviceRevision(program.session, other);
        if (revision != 0) program.runtime.MainHWid = other;
    }
    return revision;
}

// A device left in flash mode by a cut or refused update shows no revision;
// the board folder kept when that update began is the right board, the
// default one may not be.
std::optional<std::string> PendingBoardFolder(Program& program) {
    const std::optional<std::string> folder = PendingUpdateBoard(program);
    if (!folder || (*folder != "Test_PCB" && *folder != "Old_PCB" && *folder != "New_PCB")) return std::nullopt;
    program.diagnosticTrace.Append("The board folder of the update not verified is used again: " + *folder);
    return folder;
}

std::string BoardFolderName(Program& program) {
    Settings& settings = program.settings;
    const int32_t revision = FindBoardRevision(program);
    if (revision != 0) {
        const int32_t board = revision / 256;
        program.boardFolder = board < settings.BcdDevice    ? "Test_PCB"
                              : board == settings.BcdDevice ? "Old_PCB"
                                                            : "New_PCB";
        return program.boardFolder;
    }
    if (std::optional<std::string> folder = PendingBoardFolder(program)) {
        program.boardFolder = *folder;
        return *folder;
    }
    program.runtime.DefaultPatchUsed = 1;
    return settings.DefaultPatch == 1 ? "New_PCB" : settings.DefaultPatch == 2 ? "Old_PCB" : "No_PCB";
}

// Rule B: the candidates of the board folder, as full paths.
void ApplyBoardRule(Program& program, ImageSelection& selection) {
    const std::string folder = program.host.exeDir + BoardFolderName(program) + kPathSeparator;
    selection.candidateFiles = {};
    SearchCandidates(program, selection, folder, true);
}

}  // namespace

ImageSelection SelectUpdateImage(Program& program) {
    const Settings& settings = program.settings;
    // Only this selection's board rule may name the board an update records.
    program.boardFolder.clear();
    ImageSelection selection;
    SearchCandidates(program, selection, program.host.exeDir, false);
    if (const std::optional<std::string> file = FileSwitchValue(program))
        ApplyFileRule(selection, *file);
    else if (!settings.ProjectNames[0].empty())
        ApplyVersionRule(program, selection);
    else if (settings.BcdDevice != 0)
        ApplyBoardRule(program, selection);
    else if (settings.DoNotUpdateSameVersion == 1)
        ApplySameVersionRule(program, selection);
    return selection;
}

}  // namespace nuv
