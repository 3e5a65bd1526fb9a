// The file system of a reliability run, with one fault at one file
// operation: the file system's own refusals (EACCES, ENOSPC, EIO), a write
// cut short by a power cut, a rename the power cut kept from happening. It
// also records every operation of the run, so that a clean run gives the
// operations a sweep faults one by one.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/timer_loop.h"

namespace nuv::reliability {

enum class FileCall { Read, Write, Remove, Replace, List, MakeFolders, Lock };

enum class FileFault {
    Denied,       // fails with EACCES; nothing done
    NoSpace,      // fails with ENOSPC; a write leaves the part that fitted
    IoError,      // fails with EIO; a write leaves the file empty
    CutShort,     // the power is cut during a write: the file holds a part, the run ends there
    RenameLost,   // the power is cut at a rename: the new file stays beside, the old one in place, the run ends
};

const char* FileCallName(FileCall call);     // "read", ...
const char* FileFaultName(FileFault fault);  // "fails with EACCES", ...
const char* FileFaultOption(FileFault fault);   // "eacces", ... for --file-fault=
std::optional<FileFault> FileFaultNamed(const std::string& option);
const std::vector<FileFault>& AllFileFaults();
// Whether the fault can befall that kind of operation.
bool FileFaultFits(FileCall call, FileFault fault);

// One file operation of a run: the call, the file relative to the run's
// folder (a result log's time as "*", a folder with its trailing "/"), and
// its place among the run's calls of that kind on that file, from 1.
struct FileSite {
    FileCall call = FileCall::Read;
    std::string file;
    uint32_t occurrence = 0;
    std::string Name() const;   // "write NUVDRAVlog*.txt #1"
};
// "write NUVDRAVlog*.txt #1" back into a site; none when it is not one.
std::optional<FileSite> FileSiteNamed(const std::string& name);
bool SameSite(const FileSite& a, const FileSite& b);

struct FileFaultPlan {
    FileSite site;
    FileFault fault = FileFault::Denied;
};

// Thrown where the power is cut: the run ends there, as at the simulated
// run's time limit, past every handler and procedure guard.
struct PowerCut : TimeLimitCut {};

class FaultingFileSystem : public FileSystem {
public:
    // folder: the run's folder, with its trailing separator.
    FaultingFileSystem(FileSystem& real, std::string folder, std::optional<FileFaultPlan> plan);

    PathKind KindOf(const std::string& path) override { return real_.KindOf(path); }
    bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& reason) override;
    bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& reason) override;
    bool WriteNewFile(const std::string& path, std::string_view bytes, std::string& reason) override;
    bool RemoveFile(const std::string& path, std::string& reason) override;
    bool ReplaceFile(const std::string& from, const std::string& to, std::string& reason) override;
    bool MakeFolders(const std::string& folder, std::string& reason) override;
    FolderListing ListFolder(const std::string& folder) override;

    // The update lock the run takes, as a file: the reason it cannot be
    // made, or none when it is taken.
    std::optional<std::string> TakeLock(const std::string& where);

    const std::vector<FileSite>& calls() const { return calls_; }
    bool injected() const { return injected_; }
    bool powerCut() const { return powerCut_; }

private:
    // Records the call; the fault when this is its site.
    std::optional<FileFault> Call(FileCall call, const std::string& path);
    std::string Relative(const std::string& path) const;
    bool Refuse(FileFault fault, std::string& reason);
    // A write of either kind, made by `write` unless the fault is here.
    bool Write(const std::string& path, std::string_view bytes, std::string& reason,
               bool (FileSystem::*write)(const std::string&, std::string_view, std::string&));

    FileSystem& real_;
    std::string folder_;
    std::optional<FileFaultPlan> plan_;
    std::vector<FileSite> calls_;
    std::map<std::pair<FileCall, std::string>, uint32_t> counts_;
    bool injected_ = false;
    bool powerCut_ = false;
};

// The sites a sweep faults, from the calls of a clean run: of each call on
// each file, its first, one middle and its last.
std::vector<FileSite> FileSitesOf(const std::vector<FileSite>& calls);

}  // namespace nuv::reliability
