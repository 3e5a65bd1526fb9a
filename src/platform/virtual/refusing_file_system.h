// The host's real file system with refusals a test asks for: files locked by
// another program, folders that cannot be listed or written, a disk that
// fills up. Everything not refused goes to the real files, so a test still
// sees what the program wrote.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/file_system.h"

namespace nuv {

inline constexpr const char* kLockedReason =
    "The process cannot access the file because it is being used by another process.";
inline constexpr const char* kAccessDeniedReason = "Access is denied.";
inline constexpr const char* kDiskFullReason = "There is not enough space on the disk.";

class RefusingFileSystem : public FileSystem {
public:
    explicit RefusingFileSystem(FileSystem& real) : real_(real) {}

    // Reading and writing the file fail as if another program held it open.
    void Lock(const std::string& path) { locked_.insert(Normal(path)); }
    // Listing the folder fails for lack of rights.
    void DenyListing(const std::string& folder) { unlistable_.insert(FolderKey(folder)); }
    // Creating or replacing files directly in the folder fails for lack of rights.
    void MakeReadOnly(const std::string& folder) { readOnly_.insert(FolderKey(folder)); }
    // From now on at most this many bytes can still be written; a write that
    // does not fit leaves the part that did in the file and fails.
    void LeaveFreeSpace(uint64_t bytes) { freeBytes_ = bytes; }

    PathKind KindOf(const std::string& path) override { return real_.KindOf(path); }
    bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& reason) override;
    bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& reason) override;
    bool WriteNewFile(const std::string& path, std::string_view bytes, std::string& reason) override;
    bool RemoveFile(const std::string& path, std::string& reason) override;
    bool ReplaceFile(const std::string& from, const std::string& to, std::string& reason) override;
    bool MakeFolders(const std::string& folder, std::string& reason) override;
    FolderListing ListFolder(const std::string& folder) override;

private:
    // Both separators alike, so a test may name a path either way.
    static std::string Normal(std::string path);
    static std::string FolderKey(const std::string& folder);
    static std::string FolderOf(const std::string& path);
    // The refusals of a write, else the real file system's write (whole or new).
    template <typename RealWrite>
    bool Write(const std::string& path, std::string_view bytes, std::string& reason, RealWrite write);

    FileSystem& real_;
    std::set<std::string> locked_;
    std::set<std::string> unlistable_;
    std::set<std::string> readOnly_;
    std::optional<uint64_t> freeBytes_;
};

}  // namespace nuv
