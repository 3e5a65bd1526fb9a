// Files through the Win32 calls, so a locked file or a full disk is named in
// the system's words. Reading shares the file with other readers only: a file
// that another program is still writing is refused, not read half-written.
#include <windows.h>

#include <memory>
#include <new>

#include "platform/native_file_system.h"
#include "platform/win32/win32_error_text.h"

namespace nuv {

namespace {

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (valid()) ::CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    bool Close() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return ::CloseHandle(handle) != 0;
    }

private:
    HANDLE handle_;
};

bool Fail(std::string& reason, DWORD error) {
    reason = SystemErrorText(error);
    return false;
}

bool NotFound(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Every byte into the open file, then closed, so that a failing close is seen.
bool WriteAndClose(FileHandle& file, std::string_view bytes, std::string& reason) {
    if (!file.valid()) return Fail(reason, ::GetLastError());
    while (!bytes.empty()) {
        const DWORD part = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
        DWORD put = 0;
        if (!::WriteFile(file.get(), bytes.data(), part, &put, nullptr)) return Fail(reason, ::GetLastError());
        if (put == 0) return Fail(reason, ERROR_WRITE_FAULT);
        bytes.remove_prefix(put);
    }
    if (!file.Close()) return Fail(reason, ::GetLastError());
    return true;
}

// Removes a link (a reparse point, also one to a folder) or a file by its
// name; the file another name or the link leads to is left as it is.
bool RemoveName(const std::string& path, DWORD attributes) {
    const bool linkedFolder = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    return (linkedFolder ? ::RemoveDirectoryA(path.c_str()) : ::DeleteFileA(path.c_str())) != 0;
}

std::string SearchPattern(const std::string& folder) {
    if (folder.empty()) return "*";
    const char last = folder.back();
    return folder + (last == '\\' || last == '/' ? "*" : "\\*");
}

class Win32FileSystem : public FileSystem {
public:
    PathKind KindOf(const std::string& path) override {
        const DWORD attributes = ::GetFileAttributesA(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return NotFound(::GetLastError()) ? PathKind::Missing : PathKind::Other;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::Folder;
        if (attributes & FILE_ATTRIBUTE_DEVICE) return PathKind::Other;
        return PathKind::File;
    }

    bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& reason) override {
        bytes.clear();
        const DWORD attributes = ::GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            reason = "it is a folder";
            return false;
        }
        FileHandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid()) return Fail(reason, ::GetLastError());
        try {
            char chunk[64 * 1024];
            for (;;) {
                DWORD got = 0;
                if (!::ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr)) return Fail(reason, ::GetLastError());
                if (got == 0) return true;
                bytes.append(chunk, got);
            }
        } catch (const std::bad_alloc&) {
            bytes.clear();
            reason = "not enough memory";
            return false;
        }
    }

    // An output never writes through a link: a symbolic link or junction in
    // its place (a reparse point) is replaced by the file itself, and its
    // target is left untouched. Opened as a reparse point, a link that
    // appears meanwhile is not followed either.
    bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& reason) override {
        DWORD disposition = CREATE_ALWAYS;
        const DWORD attributes = ::GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            if (!RemoveName(path, attributes)) return Fail(reason, ::GetLastError());
            disposition = CREATE_NEW;
        }
        FileHandle file(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        return WriteAndClose(file, bytes, reason);
    }

    // CREATE_NEW: a name that appears after the removal fails the write, it is never opened.
    bool WriteNewFile(const std::string& path, std::string_view bytes, std::string& reason) override {
        const DWORD attributes = ::GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !RemoveName(path, attributes)) return Fail(reason, ::GetLastError());
        FileHandle file(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        return WriteAndClose(file, bytes, reason);
    }

    bool RemoveFile(const std::string& path, std::string& reason) override {
        if (::DeleteFileA(path.c_str())) return true;
        const DWORD error = ::GetLastError();
        return NotFound(error) || Fail(reason, error);
    }

    bool ReplaceFile(const std::string& from, const std::string& to, std::string& reason) override {
        // The bytes reach the disk before the name does: after a power cut
        // `to` holds the old file or the whole new one, never an empty one.
        {
            FileHandle file(::CreateFileA(from.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
            if (!file.valid() || !::FlushFileBuffers(file.get())) return Fail(reason, ::GetLastError());
        }
        if (::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        return Fail(reason, ::GetLastError());
    }

    // Each folder on the way is tried: a drive, a server, a share or a
    // folder that is there fails harmlessly, so only what the folder itself
    // comes to counts.
    bool MakeFolders(const std::string& folder, std::string& reason) override {
        DWORD lastError = ERROR_PATH_NOT_FOUND;
        for (std::size_t at = 1; at <= folder.size(); ++at) {
            if (at < folder.size() && folder[at] != '\\' && folder[at] != '/') continue;
            if (!::CreateDirectoryA(folder.substr(0, at).c_str(), nullptr)) lastError = ::GetLastError();
        }
        if (KindOf(folder) == PathKind::Folder) return true;
        return Fail(reason, lastError);
    }

    FolderListing ListFolder(const std::string& folder) override {
        FolderListing listing;
        WIN32_FIND_DATAA found{};
        const HANDLE search = ::FindFirstFileA(SearchPattern(folder).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_NOT_FOUND) return listing;   // an empty folder (a drive's root)
            // Systems differ in the error a search inside a plain file gives;
            // whatever they say, a path that is no folder is a missing folder.
            const DWORD attributes = ::GetFileAttributesA(folder.c_str());
            const bool noFolder = attributes != INVALID_FILE_ATTRIBUTES &&
                                  (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
            listing.status = noFolder || error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY
                                 ? FolderListing::Status::Missing
                                 : FolderListing::Status::Unreadable;
            listing.reason = SystemErrorText(error);
            return listing;
        }
        DWORD error = ERROR_NO_MORE_FILES;
        for (;;) {
            const std::string name = found.cFileName;
            if (name != "." && name != "..") {
                listing.entries.push_back(
                    {name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                     (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0});
            }
            if (!::FindNextFileA(search, &found)) {
                error = ::GetLastError();
                break;
            }
        }
        ::FindClose(search);
        if (error != ERROR_NO_MORE_FILES) {
            listing.status = FolderListing::Status::Unreadable;
            listing.reason = SystemErrorText(error);
            listing.entries.clear();
        }
        return listing;
    }
};

}  // namespace

std::unique_ptr<FileSystem> MakeNativeFileSystem() { return std::make_unique<Win32FileSystem>(); }

}  // namespace nuv
