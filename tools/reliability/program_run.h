// One whole run of the program in a folder of its own, in this process, the
// way the executable runs: the command line goes through the entry's
// program options with "--simulate=hub.ini --virtual-time", and a fresh
// program context does the rest. The folder stands for the executable's and
// the working folder.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "reliability/file_faults.h"

namespace nuv::reliability {

struct RunSetup {
    std::string hubText;                      // the simulated-device description, hub.ini
    // Each file below is removed from the folder when the setup leaves it empty.
    std::string configText;                   // "DRAV.ini"
    std::vector<uint8_t> image;               // fw.bin
    std::vector<uint8_t> flash;               // flash.img, the device's flash
    std::vector<std::string> switches{"/S"};  // before the two options
    // Further files by name relative to the folder, board folders included,
    // written after the others.
    std::vector<std::pair<std::string, std::string>> extraFiles;
    // The version records the machine holds before the run ("key\\value"
    // names), so that a later run sees what an earlier one left.
    std::map<std::string, std::string> records;
    // The store reads them but refuses every write and removal, as for a run
    // without the rights to the local machine hive.
    bool recordsRefuseWrites = false;
    // The records kept as files in the folder's "registry/", as on Linux,
    // through the run's file system: storeFiles (paths relative to that
    // folder) are its whole content before the run, records are not used.
    bool recordFiles = false;
    std::map<std::string, std::string> storeFiles;
    // A fault at one file operation of the run (the file system and the lock).
    std::optional<FileFaultPlan> fileFault;
};

// A silent run of the image on the described device with its flash.
RunSetup SilentUpdate(std::string hubText, std::string configText, std::vector<uint8_t> image,
                      std::vector<uint8_t> flash);

struct RunRecord {
    uint32_t exitCode = 0;
    std::string endLine;                   // the run's last line, "simulation: ..."
    std::string errors;                    // standard error, refusals included
    std::string output;                    // standard output
    std::vector<std::string> resultLogs;   // their texts, oldest first
    std::string trace;                     // "Mesaage.log", when the run wrote one
    std::vector<uint8_t> flash;            // flash.img after the run
    std::map<std::string, std::string> records;   // the version records after the run
    std::map<std::string, std::string> storeFiles;   // with recordFiles: the store's files after the run
    std::string traffic;                   // traffic.log, when the description asks for it
    std::vector<FileSite> fileCalls;       // every file operation of the run, in order
    bool fileFaultInjected = false;        // the run came to the fault's operation
    bool powerCut = false;                 // and the fault cut the power there
};

// The names of the files the setup writes into the folder.
inline constexpr const char* kHubFile = "hub.ini";
inline constexpr const char* kImageFile = "fw.bin";
inline constexpr const char* kFlashFile = "flash.img";
inline constexpr const char* kTrafficFile = "traffic.log";   // for [SIMULATION] TRAFFIC
inline constexpr const char* kReportFile = "report.json";    // for --report=

// The folder must exist and end with a separator; what an earlier run in it
// left is replaced or removed first.
RunRecord RunProgramInFolder(const std::string& folder, const RunSetup& setup);

// A file the run left in the folder (another unit's flash file), empty when none.
std::vector<uint8_t> ReadRunFile(const std::string& folder, const std::string& name);

// Whether the run ended because the program closed its window itself.
bool ProgramClosedItself(const RunRecord& run);

// A fresh folder under the system's temporary folder, removed with its
// content unless kept.
class RunFolder {
public:
    explicit RunFolder(const std::string& label);
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const std::string& path() const { return path_; }
    void Keep() { keep_ = true; }

private:
    std::string path_;
    bool keep_ = false;
};

}  // namespace nuv::reliability
