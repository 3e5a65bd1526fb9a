/*
 * Lists one folder for "*.bin" files and fills the selection's candidate slots with the names
 * found, then classifies the result as none, one or several. Each slot holds either the full path
 * or the bare name, as fullPaths says, and CandidatePath rebuilds a full path from either form.
 * SearchCandidates sets imageFolder and fullPaths, so it has to run before CandidatePath reads a
 * slot.
 */
#include <string>
#include <vector>

#include "app/folder_listing.h"
#include "ui/image_selection.h"
#include "ui/program.h"

namespace nuv {

namespace {

// The search pattern "*.bin": the file systems the program runs on match
// names without regard to case.
bool MatchesPattern(const std::string& name) {
    constexpr std::size_t kLength = 4;
    // A name of exactly ".bin" is rejected; at least one character must come before the extension,
    // as in "a.BIN".
    if (name.size() <= kLength) return false;
    std::string tail = name.substr(name.size() - kLength);
    for (char& c : tail)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return tail == ".bin";
}

// The extension as the file's name ends: from its last dot after the last separator.
std::string Extension(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t separator = path.find_last_of("\\/");
    // A dot that lies only in a folder name, as in "C:\v1.2\fw", gives an empty extension.
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return {};
    return path.substr(dot);
}

}  // namespace

SelectionResult ResultOfListing(int32_t listedCount) {
    if (listedCount == 0) return SelectionResult::NoneChosen;
    return listedCount == 1 ? SelectionResult::Chosen : SelectionResult::Several;
}

std::string CandidatePath(const ImageSelection& selection, int slot) {
    // at() throws when the slot lies past the end of candidateFiles.
    const std::string& file = selection.candidateFiles.at(static_cast<std::size_t>(slot));
    // The folder is prepended as it stands; no separator is added between it and the name.
    return selection.fullPaths ? file : selection.imageFolder + file;
}

void SearchCandidates(Program& program, ImageSelection& selection, const std::string& folder, bool fullPaths) {
    selection.imageFolder = folder;
    selection.fullPaths = fullPaths;
    int32_t& count = selection.listedCount;
    count = 0;
    for (const FolderEntry& entry : ListSearchedFolder(program, folder)) {
        if (entry.folder || entry.hiddenOrSystem || !MatchesPattern(entry.name)) continue;
        // The slot is written before the check, and count advances only when the check passes.
        // Extension compares case-sensitively, so "FW.BIN" passes the pattern but is not counted,
        // and the next match overwrites its slot.
        std::string& slot = selection.candidateFiles[static_cast<std::size_t>(count)];
        slot = fullPaths ? folder + entry.name : entry.name;
        if (Extension(slot) == ".bin") ++count;
        // Stops once count reaches kCandidateSlots, so no further names are written past that
        // slot.
        if (count == kCandidateSlots) break;
    }
    // For example, 0 names gives NoneChosen, 1 gives Chosen and 3 gives Several.
    selection.result = ResultOfListing(count);
}

}  // namespace nuv
