/*
 * Wraps a real file system so that a reliability run can record every file operation and suffer at
 * most one planned fault. Each operation becomes a site: its kind, the path relative to the run's
 * folder (with a result log's time masked), and its count among calls of that kind on that file.
 * When the site matches the plan, the matching refusal or power cut is applied. After a power cut,
 * every later operation fails with EIO. FileSitesOf turns a clean run's recorded calls into the
 * sites a sweep faults, and the tables map calls and faults to their names and options and back.
 */
#include "reliability/file_faults.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

namespace nuv::reliability {

namespace {

// The system's words for each refusal (strerror's, as the POSIX file system gives them).
const char* const kDenied = "Permission denied";
const char* const kNoSpace = "No space left on device";
const char* const kIoError = "Input/output error";
// Result logs are named by this prefix and then digits; WithoutTime replaces those digits so one
// site covers them all.
const char* const kResultLogPrefix = "NUVDRAVlog";

struct CallFacts {
    FileCall call;
    const char* name;
};

// FileSiteNamed tries these words in order as "word " prefixes, so each must stay distinct once
// its trailing space is added.
const CallFacts kCalls[] = {
    {FileCall::Read, "read"},       {FileCall::Write, "write"}, {FileCall::Remove, "remove"},
    {FileCall::Replace, "replace"}, {FileCall::List, "list"},   {FileCall::MakeFolders, "make folders"},
    {FileCall::Lock, "lock"},
};

struct FaultFacts {
    FileFault fault;
    const char* option;
    const char* name;
};

// The options are matched exactly by FileFaultNamed, and the names appear in reports.
const FaultFacts kFaults[] = {
    {FileFault::Denied, "eacces", "fails with EACCES"},
    {FileFault::NoSpace, "enospc", "fails with ENOSPC (a write: a part)"},
    {FileFault::IoError, "eio", "fails with EIO (a write: emptied)"},
    {FileFault::CutShort, "cut", "write cut short by a power cut"},
    {FileFault::RenameLost, "rename-lost", "rename lost to a power cut"},
};

// "NUVDRAVlog20261214093000.txt" is named by its time: one name stands for all.
std::string WithoutTime(const std::string& name) {
    // Only the last path component is checked for the prefix, e.g. "out/NUVDRAVlog123.txt" becomes
    // "out/NUVDRAVlog*.txt".
    const size_t slash = name.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    if (name.compare(start, std::string(kResultLogPrefix).size(), kResultLogPrefix) != 0) return name;
    const size_t digits = start + std::string(kResultLogPrefix).size();
    size_t end = digits;
    while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end]))) ++end;
    // A name with the prefix but no digits after it is kept as it is.
    return end == digits ? name : name.substr(0, digits) + "*" + name.substr(end);
}

}  // namespace

// Linear lookup in kCalls; a value missing from the table gives an empty name.
const char* FileCallName(FileCall call) {
    for (const CallFacts& c : kCalls)
        if (c.call == call) return c.name;
    return "";
}

const char* FileFaultName(FileFault fault) {
    for (const FaultFacts& f : kFaults)
        if (f.fault == fault) return f.name;
    return "";
}

const char* FileFaultOption(FileFault fault) {
    for (const FaultFacts& f : kFaults)
        if (f.fault == fault) return f.option;
    return "";
}

std::optional<FileFault> FileFaultNamed(const std::string& option) {
    for (const FaultFacts& f : kFaults)
        if (option == f.option) return f.fault;
    return std::nullopt;
}

const std::vector<FileFault>& AllFileFaults() {
    static const std::vector<FileFault> all = {FileFault::Denied, FileFault::NoSpace, FileFault::IoError,
                                               FileFault::CutShort, FileFault::RenameLost};
    return all;
}

// Denied and EIO fit every call. ENOSPC fits only calls that take space (write, make folders,
// lock). A cut write fits only writes, and a lost rename only replaces.
bool FileFaultFits(FileCall call, FileFault fault) {
    switch (fault) {
        case FileFault::Denied:
        case FileFault::IoError: return true;
        case FileFault::NoSpace:
            return call == FileCall::Write || call == FileCall::MakeFolders || call == FileCall::Lock;
        case FileFault::CutShort: return call == FileCall::Write;
        case FileFault::RenameLost: return call == FileCall::Replace;
    }
    return false;
}

std::string FileSite::Name() const {
    return std::string(FileCallName(call)) + " " + file + " #" + std::to_string(occurrence);
}

// Inverse of Name, e.g. "write NUVDRAVlog*.txt #1" gives Write, "NUVDRAVlog*.txt", 1. The last "
// #" splits file from number, so a file name may itself hold " #". A count that is missing,
// non-numeric or zero yields none.
std::optional<FileSite> FileSiteNamed(const std::string& name) {
    const size_t hash = name.rfind(" #");
    if (hash == std::string::npos) return std::nullopt;
    for (const CallFacts& c : kCalls) {
        const std::string prefix = std::string(c.name) + " ";
        // The hash check keeps the file substring from starting past the separator, as it would
        // for "list #3".
        if (name.rfind(prefix, 0) != 0 || hash < prefix.size()) continue;
        FileSite site;
        site.call = c.call;
        site.file = name.substr(prefix.size(), hash - prefix.size());
        site.occurrence = static_cast<uint32_t>(std::strtoul(name.c_str() + hash + 2, nullptr, 10));
        if (site.occurrence == 0) return std::nullopt;
        return site;
    }
    return std::nullopt;
}

bool SameSite(const FileSite& a, const FileSite& b) {
    return a.call == b.call && a.file == b.file && a.occurrence == b.occurrence;
}

FaultingFileSystem::FaultingFileSystem(FileSystem& real, std::string folder, std::optional<FileFaultPlan> plan)
    : real_(real), folder_(std::move(folder)), plan_(std::move(plan)) {}

// Backslashes become slashes in both the path and the folder before the folder prefix is stripped,
// e.g. folder "C:\run\" and path "C:\run\a\b" give "a/b". The folder itself becomes "./", and a
// path outside the folder keeps its whole normalized form.
std::string FaultingFileSystem::Relative(const std::string& path) const {
    std::string relative = path;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    std::string root = folder_;
    std::replace(root.begin(), root.end(), '\\', '/');
    if (relative.rfind(root, 0) == 0) relative = relative.substr(root.size());
    if (relative.empty()) relative = "./";
    return WithoutTime(relative);
}

// The count is raised before comparing, so the first call on a file is #1 as in FileSite. Each
// call is recorded, the faulted one too. injected_ limits the run to one fault.
std::optional<FileFault> FaultingFileSystem::Call(FileCall call, const std::string& path) {
    FileSite site{call, Relative(path), 0};
    site.occurrence = ++counts_[{call, site.file}];
    calls_.push_back(site);
    if (!plan_ || injected_ || !SameSite(site, plan_->site)) return std::nullopt;
    injected_ = true;
    return plan_->fault;
}

// Always returns false so callers can return it directly. Any fault other than Denied and NoSpace
// gets the EIO words.
bool FaultingFileSystem::Refuse(FileFault fault, std::string& reason) {
    reason = fault == FileFault::Denied ? kDenied : fault == FileFault::NoSpace ? kNoSpace : kIoError;
    return false;
}

bool FaultingFileSystem::ReadWholeFile(const std::string& path, std::string& bytes, std::string& reason) {
    bytes.clear();
    // After a power cut, calls are refused without being recorded or counted.
    if (powerCut_) return Refuse(FileFault::IoError, reason);
    if (const std::optional<FileFault> fault = Call(FileCall::Read, path)) return Refuse(*fault, reason);
    return real_.ReadWholeFile(path, bytes, reason);
}

// The member pointer lets WriteWholeFile and WriteNewFile share the fault handling while still
// calling the real write of their own kind.
bool FaultingFileSystem::Write(const std::string& path, std::string_view bytes, std::string& reason,
                               bool (FileSystem::*write)(const std::string&, std::string_view, std::string&)) {
    if (powerCut_) return Refuse(FileFault::IoError, reason);
    const std::optional<FileFault> fault = Call(FileCall::Write, path);
    if (!fault) return (real_.*write)(path, bytes, reason);
    std::string ignored;
    switch (*fault) {
        case FileFault::Denied: break;
        // Half the bytes are written, e.g. 10 bytes leave 5, and the result of that partial write
        // is ignored.
        case FileFault::NoSpace: (real_.*write)(path, bytes.substr(0, bytes.size() / 2), ignored); break;
        case FileFault::IoError: (real_.*write)(path, {}, ignored); break;
        case FileFault::CutShort:
            (real_.*write)(path, bytes.substr(0, bytes.size() / 2), ignored);
            // Set before throwing, so any file operation made while the exception unwinds fails
            // with EIO.
            powerCut_ = true;
            throw PowerCut{};
        case FileFault::RenameLost: break;
    }
    return Refuse(*fault, reason);
}

bool FaultingFileSystem::WriteWholeFile(const std::string& path, std::string_view bytes, std::string& reason) {
    return Write(path, bytes, reason, &FileSystem::WriteWholeFile);
}

bool FaultingFileSystem::WriteNewFile(const std::string& path, std::string_view bytes, std::string& reason) {
    return Write(path, bytes, reason, &FileSystem::WriteNewFile);
}

bool FaultingFileSystem::RemoveFile(const std::string& path, std::string& reason) {
    if (powerCut_) return Refuse(FileFault::IoError, reason);
    if (const std::optional<FileFault> fault = Call(FileCall::Remove, path)) return Refuse(*fault, reason);
    return real_.RemoveFile(path, reason);
}

bool FaultingFileSystem::ReplaceFile(const std::string& from, const std::string& to, std::string& reason) {
    if (powerCut_) return Refuse(FileFault::IoError, reason);
    // The site is keyed on the destination, the file that the replace overwrites.
    const std::optional<FileFault> fault = Call(FileCall::Replace, to);
    if (!fault) return real_.ReplaceFile(from, to, reason);
    // The real rename never happens, so `from` stays beside the untouched `to` when the run ends.
    if (*fault == FileFault::RenameLost) {
        powerCut_ = true;
        throw PowerCut{};
    }
    return Refuse(*fault, reason);
}

bool FaultingFileSystem::MakeFolders(const std::string& folder, std::string& reason) {
    if (powerCut_) return Refuse(FileFault::IoError, reason);
    if (const std::optional<FileFault> fault = Call(FileCall::MakeFolders, folder)) return Refuse(*fault, reason);
    return real_.MakeFolders(folder, reason);
}

FolderListing FaultingFileSystem::ListFolder(const std::string& folder) {
    FolderListing refused;
    refused.status = FolderListing::Status::Unreadable;
    // The comma operator fills the reason and then returns the Unreadable listing.
    if (powerCut_) return (Refuse(FileFault::IoError, refused.reason), refused);
    if (const std::optional<FileFault> fault = Call(FileCall::List, folder)) return (Refuse(*fault, refused.reason), refused);
    return real_.ListFolder(folder);
}

// The real file system is not touched: without a fault here, the lock counts as taken. The
// powerCut_ flag is not consulted.
std::optional<std::string> FaultingFileSystem::TakeLock(const std::string& where) {
    std::string reason;
    const std::optional<FileFault> fault = Call(FileCall::Lock, where);
    if (!fault) return std::nullopt;
    Refuse(*fault, reason);
    return reason;
}

// The counts are per call kind and file, and `order` keeps the order in which each pair first
// appeared. The candidates are 1, (count+1)/2 and count, and one not above the last site pushed
// for the same pair is skipped. For example, 5 calls give #1, #3 and #5; 2 calls give #1 and #2; 1
// call gives only #1.
std::vector<FileSite> FileSitesOf(const std::vector<FileSite>& calls) {
    std::map<std::pair<FileCall, std::string>, uint32_t> counts;
    std::vector<std::pair<FileCall, std::string>> order;
    for (const FileSite& call : calls) {
        const auto key = std::make_pair(call.call, call.file);
        if (counts[key]++ == 0) order.push_back(key);
    }
    std::vector<FileSite> sites;
    for (const auto& key : order) {
        const uint32_t count = counts[key];
        for (uint32_t occurrence : {1u, (count + 1) / 2, count}) {
            if (!sites.empty() && sites.back().call == key.first && sites.back().file == key.second &&
                sites.back().occurrence >= occurrence)
                continue;
            sites.push_back({key.first, key.second, occurrence});
        }
    }
    return sites;
}

}  // namespace nuv::reliability
