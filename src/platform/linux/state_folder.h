// Where the program keeps what outlives a run on Linux (the version records,
// the list of switched-off devices), and which of its files no output may be.
#pragma once

#include <string>
#include <vector>

#include "platform/own_files.h"

namespace nuv {

// $XDG_STATE_HOME/NUVDravFlasher/, else ~/.local/state/NUVDravFlasher/;
// empty when neither variable names an absolute folder.
std::string StateFolder();

// The version records' root, the folder standing for the local machine
// hive: in the state folder, else beside the executable.
std::string RecordRoot(const std::string& exeDir);

// The running executable as the system names it (/proc/self/exe).
std::string ExecutableFile();

// The program's own files: the executable, the state folders of the version
// records and of the list of switched-off devices (where they are kept
// beside the executable: that folder of records, that list and its scratch
// file) and the lock files.
OwnFiles LinuxOwnFiles(const std::string& executable, const std::string& exeDir, const std::string& recordRoot,
                       const std::string& switchedOffFile, const std::vector<std::string>& lockFiles);

}  // namespace nuv
