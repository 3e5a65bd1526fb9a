/*
 * Checks, before a run, every file a description names and every file a command-line option would
 * have the run write, against the program's own files and against each other. Paths are compared
 * through Identity (absolute, normalized, links resolved, caseless on Windows) and then through
 * file system equivalence, so another spelling, a symlink or a hard link of a refused file is
 * still caught. CheckNamedFiles finds every reason first and only then probes writability, which
 * creates and removes a missing file. CheckOutputOptions only compares and looks. Each stops with
 * one error line at the first refused file.
 */
#include "sim/description_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "sim/description_reader.h"

namespace nuv::sim {

namespace {

namespace fs = std::filesystem;

// Subfolders of the executable's folder whose *.bin files also count as update image candidates;
// compared without case.
const char* const kBoardFolders[] = {"Test_PCB", "Old_PCB", "New_PCB", "No_PCB"};

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The path as the system reaches it: absolute, with the links of its
// existing part resolved; without case where the file system ignores it.
std::string Identity(const fs::path& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error).lexically_normal();
    // weakly_canonical resolves links only in the part of the path that exists; on any error the
    // plain absolute path is used instead.
    fs::path resolved = fs::weakly_canonical(absolute, error);
    if (error) resolved = absolute;
    std::string text = resolved.generic_string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
#ifdef _WIN32
    // Windows paths compare without case, so C:/Tools/A and c:/tools/a give the same identity.
    text = Lower(text);
#endif
    return text;
}

bool Same(const fs::path& a, const fs::path& b) {
    if (Identity(a) == Identity(b)) return true;
    std::error_code error;
    // Two different identities can still be one file through a hard link; equivalent reports
    // false, or an error, when either path does not exist, and both count as not the same.
    return fs::equivalent(a, b, error) && !error;   // hard links
}

bool IsCandidate(const fs::path& file, const std::string& exeDir) {
    if (Lower(file.extension().string()) != ".bin") return false;
    // Only the containing folder matters: x.bin directly in exeDir, or in exeDir/New_PCB or
    // exeDir/new_pcb, but not one level deeper.
    const fs::path folder = fs::absolute(file).lexically_normal().parent_path();
    if (Same(folder, exeDir)) return true;
    const std::string name = Lower(folder.filename().string());
    return Same(folder.parent_path(), exeDir) &&
           std::any_of(std::begin(kBoardFolders), std::end(kBoardFolders),
                       [&](const char* board) { return Lower(board) == name; });
}

bool IsProgramOutput(const fs::path& file, const std::string& exeDir, const std::string& workDir) {
    const std::string name = Lower(file.filename().string());
    // Result logs are names starting with nuvdravlog and ending in .txt, and they count only in
    // the executable's folder; exeDir and workDir end in a separator, so appending a name gives a
    // full path.
    const bool resultLog = name.rfind("nuvdravlog", 0) == 0 && Lower(file.extension().string()) == ".txt";
    const fs::path folder = fs::absolute(file).lexically_normal().parent_path();
    return Same(file, exeDir + "Mesaage.log") || Same(file, workDir + "flashbin.000") ||
           (resultLog && Same(folder, exeDir));
}

bool Within(const fs::path& file, const fs::path& folder) {
    // The trailing slash keeps a sibling such as /a/bc from counting as inside /a/b.
    const std::string inside = Identity(folder) + "/";
    return Identity(file).rfind(inside, 0) == 0;
}

// Another name (a hard link) of a file somewhere below the folder.
bool NamesAFileWithin(const fs::path& file, const fs::path& folder) {
    std::error_code error;
    // Only a regular file with at least two names can be another name of a file; anything else
    // skips the walk of the folder.
    if (!fs::is_regular_file(file, error) || fs::hard_link_count(file, error) < 2 || error) return false;
    if (!fs::is_directory(folder, error)) return false;
    // Unreadable folders are skipped; any other iteration error ends the walk and counts as no
    // match.
    for (fs::recursive_directory_iterator entry(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && entry != end; entry.increment(error)) {
        // Links are left to Within, which compares resolved paths; here only other hard-linked
        // names of the same file are looked for.
        if (entry->is_symlink(error) || !entry->is_regular_file(error)) continue;
        if (fs::equivalent(file, entry->path(), error) && !error) return true;
    }
    return false;
}

// Why the file is one of the program's own, or empty.
std::string OwnFileReason(const fs::path& file, const OwnFiles& own) {
    for (const OwnPath& kept : own) {
        if (Same(file, kept.path)) return "is " + kept.what;
        if (Within(file, kept.path)) return "lies in " + kept.what;
        if (NamesAFileWithin(file, kept.path)) return "is another name of a file in " + kept.what;
    }
    return "";
}

// Opens the file for writing without changing it; one that does not exist
// yet is created and removed again.
bool Writable(const fs::path& file) {
    std::error_code error;
    if (fs::exists(file, error)) {
        // Opening for reading and writing neither truncates nor changes an existing file, unlike a
        // plain ofstream.
        std::fstream probe(file, std::ios::in | std::ios::out | std::ios::binary);
        return probe.is_open();
    }
    {
        std::ofstream probe(file, std::ios::binary);
        if (!probe.is_open()) return false;
    }
    // The probe file is removed again so the check leaves nothing behind.
    fs::remove(file, error);
    return true;
}

// Why no run may write this file, or empty.
std::string ProgramFile(const fs::path& file, const ProgramPlaces& places) {
    if (Same(file, places.exeDir + "DRAV.ini")) return "is the configuration file";
    if (IsCandidate(file, places.exeDir)) return "is an update image candidate";
    if (IsProgramOutput(file, places.exeDir, places.workDir)) return "is a file the program writes itself";
    return OwnFileReason(file, places.own);
}

// Why the run must not write this file, or empty.
std::string WhyNot(const HubDescription& d, size_t index, const ProgramPlaces& places) {
    const NamedFile& named = d.namedFiles[index];
    const fs::path file = named.path;
    if (Same(file, d.file)) return "is the description itself";
    if (const std::string why = ProgramFile(file, places); !why.empty()) return why;
    // Only earlier entries are compared, so a file named twice is refused at its second naming,
    // and the message points at the first.
    for (size_t i = 0; i < index; ++i) {
        const NamedFile& other = d.namedFiles[i];
        if (Same(file, other.path)) return "is named by [" + other.section + "] " + other.key + " as well";
    }
    std::error_code error;
    const fs::path folder = fs::absolute(file).lexically_normal().parent_path();
    // A file in a missing folder could not be created when the run writes it, so it is refused
    // now, not after the run.
    if (!fs::is_directory(folder, error)) return "lies in a folder that does not exist";
    if (fs::exists(file, error) && !fs::is_regular_file(file, error)) return "is not a file";
    return "";
}

// Why an option may not have the run write this file, or empty.
std::string WhyNotOutput(const fs::path& file, const HubDescription* description, const ProgramPlaces& places) {
    // Unlike WhyNot, neither the folder nor writability is checked: an option's file that cannot
    // be written is let through.
    if (std::string why = ProgramFile(file, places); !why.empty()) return why;
    std::error_code error;
    if (fs::exists(file, error) && !fs::is_regular_file(file, error)) return "is not a file";
    if (description == nullptr) return "";
    if (Same(file, description->file)) return "is the simulated-device description";
    // replayPath is compared only when the description has a REPLAY file at all.
    if (!description->replayFile.empty() && Same(file, description->replayPath)) return "is the record REPLAY answers from";
    for (const NamedFile& named : description->namedFiles)
        if (Same(file, named.path)) return "is named by [" + named.section + "] " + named.key;
    return "";
}

}  // namespace

bool CheckNamedFiles(const HubDescription& description, const ProgramPlaces& places, std::string& error) {
    auto refuse = [&](const NamedFile& named, const std::string& why) {
        error = DescriptionErrorLine(description.file,
                                     "[" + named.section + "] " + named.key + "=" + named.value + " " + why);
        return false;
    };
    // Every reason is checked for all files before any file is opened, so a refused description
    // creates nothing.
    for (size_t i = 0; i < description.namedFiles.size(); ++i) {
        const std::string why = WhyNot(description, i, places);
        if (!why.empty()) return refuse(description.namedFiles[i], why);
    }
    // Only once nothing else speaks against them are the files touched at all.
    for (const NamedFile& named : description.namedFiles)
        if (!Writable(named.path)) return refuse(named, "cannot be written");
    return true;
}

bool CheckOutputOptions(const std::vector<OutputOption>& outputs, const HubDescription* description,
                        const ProgramPlaces& places, std::string& error) {
    struct Written {
        const OutputOption* output;
        std::string file;
    };
    std::vector<Written> written;
    for (const OutputOption& output : outputs) {
        // A scratch file becomes an entry of its own, tagged with the option that writes it.
        written.push_back({&output, output.path});
        if (!output.scratch.empty()) written.push_back({&output, output.scratch});
    }
    for (size_t i = 0; i < written.size(); ++i) {
        const std::string& file = written[i].file;
        std::string why = WhyNotOutput(file, description, places);
        // Earlier entries include the same option's own path, so a scratch file equal to its path
        // is refused as well.
        for (size_t other = 0; why.empty() && other < i; ++other)
            if (Same(file, written[other].file)) why = "is the " + written[other].output->option + " file";
        if (why.empty()) continue;
        const OutputOption& output = *written[i].output;
        error = output.option + "=" + output.path + " ";
        // For a scratch file the message names both: the option's path, then the scratch file it
        // writes first and why that one is refused.
        error += file == output.path ? why : "writes " + file + " first, which " + why;
        return false;
    }
    return true;
}

}  // namespace nuv::sim
