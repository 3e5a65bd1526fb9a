#include <string>
#include <vector>

#include "platform/file_search.h"
#include "ui/image_selection.h"

namespace nuv {

namespace {

// The extension as the file's name ends: from its last dot after the last separator.
std::string Extension(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t separator = path.find_last_of("\\/");
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return {};
    return path.substr(dot);
}

}  // namespace

std::string CandidatePath(const ImageSelection& selection, int slot) {
    const std::string& file = selection.candidateFiles.at(static_cast<std::size_t>(slot));
    return selection.fullPaths ? file : selection.imageFolder + file;
}

void SearchCandidates(ImageSelection& selection, const std::string& folder, bool fullPaths) {
    selection.imageFolder = folder;
    selection.fullPaths = fullPaths;
    selection.candidateCount = 0;
    for (const std::string& name : FindFiles(folder, "*.bin")) {
        std::string& slot = selection.candidateFiles[static_cast<std::size_t>(selection.candidateCount)];
        slot = fullPaths ? folder + name : name;
        if (Extension(slot) == ".bin") ++selection.candidateCount;
        if (selection.candidateCount == kCandidateSlots) break;
    }
}

}  // namespace nuv
