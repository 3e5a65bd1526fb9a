/*
 * Works out where the program keeps its state on Linux and which files are its own. StateFolder
 * reads the XDG and home variables, and RecordRoot puts the version records there or beside the
 * executable. LinuxOwnFiles gathers the executable, the records' folder, any state folder in use
 * and the lock files into one list, each entry with its description.
 */
#include "platform/linux/state_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace nuv {

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgramFolder = "NUVDravFlasher/";

std::string WithSeparator(std::string folder) {
    // Adds a separator only when one is missing, so "/home/u" and "/home/u/" both give "/home/u/".
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// A file kept elsewhere than beside the executable lies in a state folder,
// which is the program's alone: that folder is added. False for one beside it.
bool AddStateFolderOf(OwnFiles& own, const fs::path& kept, const std::string& exeDir) {
    const fs::path folder = kept.parent_path();
    // Appending an empty element gives the folder a trailing separator, so it compares equal to an
    // exeDir that ends in one.
    if ((folder / "").lexically_normal() == fs::path(exeDir).lexically_normal()) return false;
    own.push_back({folder.string(), "the program's state folder " + folder.string()});
    return true;
}

}  // namespace

std::string StateFolder() {
    // A relative or empty value is passed over for the next choice.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        return WithSeparator(state) + kProgramFolder;
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return WithSeparator(home) + ".local/state/" + kProgramFolder;
    return "";
}

std::string RecordRoot(const std::string& exeDir) {
    const std::string state = StateFolder();
    return (state.empty() ? exeDir : state) + "registry/HKEY_LOCAL_MACHINE";
}

std::string ExecutableFile() {
    std::error_code error;
    // Any error reading the link yields an empty string, which LinuxOwnFiles skips.
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.string();
}

OwnFiles LinuxOwnFiles(const std::string& executable, const std::string& exeDir, const std::string& recordRoot,
                       const std::string& switchedOffFile, const std::vector<std::string>& lockFiles) {
    OwnFiles own;
    if (!executable.empty()) own.push_back({executable, "the program itself"});
    // The records' root stands for a hive: everything from its parent down is the program's.
    const fs::path records = fs::path(recordRoot).parent_path();
    own.push_back({records.string(), "the folder of the program's version records " + records.string()});
    AddStateFolderOf(own, records, exeDir);
    // Kept in a state folder, the list is covered by that folder; kept beside the executable, the
    // list and its .new scratch file are added one by one.
    if (!switchedOffFile.empty() && !AddStateFolderOf(own, switchedOffFile, exeDir)) {
        const std::string what = "the list of devices the program switched off";
        own.push_back({switchedOffFile, what});
        own.push_back({switchedOffFile + ".new", what});
    }
    for (const std::string& lock : lockFiles)
        if (!lock.empty()) own.push_back({lock, "the update lock file"});
    return own;
}

}  // namespace nuv
