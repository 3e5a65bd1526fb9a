/*
 * Wraps a real file system and refuses chosen operations before passing them on: locked paths fail
 * reads and writes, files in read-only folders can't be written, removed or replaced, a free-byte
 * budget turns an overlong write into a partial file and a full disk, and unlistable folders list
 * as unreadable. Paths are compared after backslashes become slashes.
 */
#include "platform/virtual/refusing_file_system.h"

#include <algorithm>

namespace nuv {

namespace {

bool Refuse(std::string& reason, const char* words) {
    reason = words;
    return false;
}

}  // namespace

std::string RefusingFileSystem::Normal(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// "logs" and "logs/" get the same key "logs/"; an empty folder becomes "/".
std::string RefusingFileSystem::FolderKey(const std::string& folder) {
    std::string key = Normal(folder);
    if (key.empty() || key.back() != '/') key += '/';
    return key;
}

// The slash is kept: "out\a.txt" yields "out/", and a bare name yields the empty folder.
std::string RefusingFileSystem::FolderOf(const std::string& path) {
    const std::string normal = Normal(path);
    const std::size_t slash = normal.rfind('/');
    return slash == std::string::npos ? "" : normal.substr(0, slash + 1);
}

bool RefusingFileSystem::ReadWholeFile(const std::string& path, std::string& bytes, std::string& reason) {
    bytes.clear();
    if (locked_.count(Normal(path))) return Refuse(reason, kLockedReason);
    return real_.ReadWholeFile(path, bytes, reason);
}

template <typename RealWrite>
bool RefusingFileSystem::Write(const std::string& path, std::string_view bytes, std::string& reason, RealWrite write) {
    if (locked_.count(Normal(path))) return Refuse(reason, kLockedReason);
    if (readOnly_.count(FolderOf(path))) return Refuse(reason, kAccessDeniedReason);
    // With 10 free bytes, a 25-byte write stores the first 10, uses up the budget and reports a
    // full disk whatever the real write did.
    if (freeBytes_ && bytes.size() > *freeBytes_) {
        const std::string_view part = bytes.substr(0, static_cast<std::size_t>(*freeBytes_));
        std::string ignored;
        write(path, part, ignored);
        freeBytes_ = 0;
        return Refuse(reason, kDiskFullReason);
    }
    if (!write(path, bytes, reason)) return false;
    // Only a successful write draws on the budget; with no budget set, writes are unlimited.
    if (freeBytes_) *freeBytes_ -= bytes.size();
    return true;
}

bool RefusingFileSystem::WriteWholeFile(const std::string& path, std::string_view bytes, std::string& reason) {
    return Write(path, bytes, reason, [this](const std::string& p, std::string_view b, std::string& r) {
        return real_.WriteWholeFile(p, b, r);
    });
}

bool RefusingFileSystem::WriteNewFile(const std::string& path, std::string_view bytes, std::string& reason) {
    return Write(path, bytes, reason, [this](const std::string& p, std::string_view b, std::string& r) {
        return real_.WriteNewFile(p, b, r);
    });
}

bool RefusingFileSystem::RemoveFile(const std::string& path, std::string& reason) {
    if (locked_.count(Normal(path))) return Refuse(reason, kLockedReason);
    if (readOnly_.count(FolderOf(path))) return Refuse(reason, kAccessDeniedReason);
    return real_.RemoveFile(path, reason);
}

bool RefusingFileSystem::ReplaceFile(const std::string& from, const std::string& to, std::string& reason) {
    // Only the destination is checked; the source may be locked or read-only here.
    if (locked_.count(Normal(to))) return Refuse(reason, kLockedReason);
    if (readOnly_.count(FolderOf(to))) return Refuse(reason, kAccessDeniedReason);
    return real_.ReplaceFile(from, to, reason);
}

bool RefusingFileSystem::MakeFolders(const std::string& folder, std::string& reason) {
    std::string path = Normal(folder);
    while (!path.empty() && path.back() == '/') path.pop_back();
    // An existing folder passes even inside a read-only parent; trailing slashes are dropped first
    // so that FolderOf names the parent, not the folder itself.
    if (real_.KindOf(path) != PathKind::Folder && readOnly_.count(FolderOf(path)))
        return Refuse(reason, kAccessDeniedReason);
    return real_.MakeFolders(folder, reason);
}

FolderListing RefusingFileSystem::ListFolder(const std::string& folder) {
    if (unlistable_.count(FolderKey(folder))) {
        FolderListing listing;
        listing.status = FolderListing::Status::Unreadable;
        listing.reason = kAccessDeniedReason;
        return listing;
    }
    return real_.ListFolder(folder);
}

}  // namespace nuv
