// The choice of the update image at start-up: the candidate files beside the
// executable (or in a board folder) and the rule that picks one of them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace nuv {

struct Program;

constexpr int kCandidateSlots = 16;

// What the selection came to.
enum class SelectionResult {
    NoneChosen,
    Chosen,     // slot 0 holds the image
    Several,    // several candidates and no rule chose one
    UpToDate,   // the device already holds this firmware
};

struct ImageSelection {
    std::string imageFolder;   // searched folder, with its trailing separator
    bool fullPaths = false;    // the slots hold the folder too (board folders)
    std::array<std::string, kCandidateSlots> candidateFiles;
    int32_t listedCount = 0;   // candidates the last search listed, at most 16
    SelectionResult result = SelectionResult::NoneChosen;
    // -1 no version decision, 0 none newer (or the same version), 1 a newer or different image.
    int32_t versionDecision = -1;
    // Rule V found the device only in flash mode: it has no version to choose by.
    bool deviceInFlashMode = false;
};

// What a listing of that many candidates comes to without a rule: the one
// candidate is chosen.
SelectionResult ResultOfListing(int32_t listedCount);

// The path a slot's file is read from: the folder it was found in, and the
// name as the search listed it.
std::string CandidatePath(const ImageSelection& selection, int slot);

// Lists the "*.bin" files of the folder (folders, hidden and system files
// left out), at most 16, in the file system's order. Only names whose
// extension is exactly ".bin" count; another one stays in its slot until the
// next name overwrites it. A missing folder has none; one that cannot be
// listed throws.
void SearchCandidates(Program& program, ImageSelection& selection, const std::string& folder, bool fullPaths);

// Searches the executable's folder and applies the first rule that holds:
// F ("/F" names the file), V (version comparison by project name), B (board
// folder by the device's revision) or S (same version). Rules V and S
// connect to the device and may set AutoState; ProjectIndex stays across
// runs. A candidate that cannot be read or a version rest that is not a
// number throws; ImageStream then holds whatever was loaded last.
ImageSelection SelectUpdateImage(Program& program);

}  // namespace nuv
