// Runs the built NUVDravFlasher as a user would: a copy of it in a folder
// beside its DRAV.ini and images, started there with arguments, its standard
// output and error caught, its exit code returned.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nuv::testing {

struct ProgramRun {
    bool started = false;   // false: the process could not be started (why in standardError)
    uint32_t exitCode = 0;
    std::string standardOutput;
    std::string standardError;
    double wallMs = 0;   // from start to exit
    double cpuMs = 0;    // the process's user and system time
};

// The executable the build made, as a path this host can open.
std::string BuiltProgramFile();

// Puts a copy of the built executable into folder (a hard link where the
// file system allows one).
void PlaceBuiltProgram(const std::string& folder);

// Starts folder's copy of the program with folder as its working folder and
// waits for it. stateHome: where the Linux file store keeps the version record.
ProgramRun RunPlacedProgram(const std::string& folder, const std::vector<std::string>& args,
                            const std::string& stateHome);

// A value the program left beside its version record ("FWVer", or the
// pending-update record "FWVerPending"): on Windows the registry value, the
// same in both registry views, elsewhere the file under stateHome; nullopt
// when there is none.
std::optional<std::string> ReadVersionRecord(const std::string& stateHome, const std::string& valueName = "FWVer");

// Removes both records, so that a run shows whether it wrote one.
void ClearVersionRecord(const std::string& stateHome);

}  // namespace nuv::testing
