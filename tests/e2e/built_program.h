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

#ifndef _WIN32
// A run of the placed program that goes on while the test acts (sends it a
// signal, starts a second one). tag tells apart the output files of
// several runs in one folder.
struct StartedProgram {
    int pid = -1;   // -1: it could not be started
    std::string folder;
    std::string tag;
    double startMs = 0;
};
StartedProgram StartPlacedProgram(const std::string& folder, const std::vector<std::string>& args,
                                  const std::string& stateHome, const std::string& tag);
// Waits for it to end; what RunPlacedProgram would have returned.
ProgramRun WaitForPlacedProgram(const StartedProgram& started);
#endif

// A value the program left beside its version record ("FWVer", or the
// pending-update record "FWVerPending"): on Windows the registry value, the
// same in both registry views, elsewhere the file under stateHome; nullopt
// when there is none.
std::optional<std::string> ReadVersionRecord(const std::string& stateHome, const std::string& valueName = "FWVer");

// Removes both records, so that a run shows whether it wrote one.
void ClearVersionRecord(const std::string& stateHome);

// Leaves a value as an earlier run would have (both registry views on Windows).
void PlantVersionRecord(const std::string& stateHome, const std::string& valueName, const std::string& value);

}  // namespace nuv::testing
