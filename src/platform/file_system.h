// Whole files and folders as the program uses them: its configuration, the
// update images, the result log, the trace file and the read-back dump. Each
// operation either does all it was asked or says why not in the system's own
// words, so a caller can name the file and the reason in one clear line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nuv {

// Other: something that exists but is neither (a device, a pipe), or a path
// the system will not examine.
enum class PathKind { Missing, File, Folder, Other };

struct FolderEntry {
    std::string name;
    bool folder = false;
    bool hiddenOrSystem = false;   // hidden or system attribute; on POSIX a name beginning with '.'
};

struct FolderListing {
    enum class Status { Listed, Missing, Unreadable };
    Status status = Status::Listed;
    std::vector<FolderEntry> entries;   // in the order the system returns them, without "." and ".."
    std::string reason;                 // Missing, Unreadable: the system's words
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual PathKind KindOf(const std::string& path) = 0;
    // The whole content. False with the reason when the file cannot be opened
    // or read to its end (missing, a folder, no rights, locked by another program).
    virtual bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& reason) = 0;
    // Creates or replaces the file with exactly these bytes. False with the
    // reason when it cannot be created or not every byte reached it.
    virtual bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& reason) = 0;
    // A scratch file, to be moved over its target: whatever has the name (a
    // file, a link, another name of someone's file) is removed and the file
    // is created afresh, never opened, so nothing is written through it.
    // False with the reason as WriteWholeFile.
    virtual bool WriteNewFile(const std::string& path, std::string_view bytes, std::string& reason) = 0;
    // Removes the file. True when it is gone, also when there was none; false
    // with the reason when it stays (no rights, locked by another program).
    virtual bool RemoveFile(const std::string& path, std::string& reason) = 0;
    // Moves the file `from` to `to` in one step, replacing a file there: a
    // reader of `to` sees the old file or the whole new one, never a part;
    // the new bytes are flushed to the disk first, so a power cut keeps that true.
    // Both lie in the same folder. False with the reason when `to` is left as it was.
    virtual bool ReplaceFile(const std::string& from, const std::string& to, std::string& reason) = 0;
    // Makes the folder and every missing folder above it. True when the
    // folder is there, also when it already was; false with the reason when not.
    virtual bool MakeFolders(const std::string& folder, std::string& reason) = 0;
    // The entries of a folder (folder ends with its separator or not).
    virtual FolderListing ListFolder(const std::string& folder) = 0;
};

}  // namespace nuv
