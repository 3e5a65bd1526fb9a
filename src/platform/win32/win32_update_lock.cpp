/*
 * Takes update locks as named mutexes: the names are sorted and deduplicated, each mutex is
 * created in turn, and the handles stay held until the object is destroyed or a later name fails.
 * MachineLockName gives the one machine-wide name, and LockNameFor derives a name per guarded file
 * from a hash of its normalized, lower-cased path. Win32NativeHost asks for the machine name alone
 * when nothing is guarded, otherwise for one name per guarded file.
 */
#include "platform/win32/win32_update_lock.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/win32/win32_error_text.h"

namespace nuv {

namespace {

constexpr const char* kMachineLock = "Global\\NUVDravFlasher.update";

// Mutex names cannot hold a path's backslashes: the path's FNV-1a hash stands for it.
std::string Hash(const std::string& text) {
    // The 64-bit FNV-1a offset basis; each byte is XORed in and the result multiplied by the
    // 64-bit FNV prime.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // Sixteen uppercase hex digits plus the terminating zero, so a name reads kMachineLock, a dot,
    // then 16 hex digits.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llX", static_cast<unsigned long long>(hash));
    return digits;
}

}  // namespace

Win32UpdateLock::~Win32UpdateLock() { ReleaseAll(); }

void Win32UpdateLock::ReleaseAll() {
    for (void* handle : held_) ::CloseHandle(handle);
    held_.clear();
}

UpdateLockResult Win32UpdateLock::Take(const std::vector<std::string>& names) {
    std::vector<std::string> sorted = names;
    // Sorting gives every run the same order of creation, and dropping duplicates keeps a name
    // listed twice from finding its own mutex and reporting Busy.
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    UpdateLockResult result;
    for (const std::string& name : sorted) {
        // On failure this names the mutex that stopped the run; on success it is left at the last
        // name.
        result.where = name;
        const HANDLE mutex = ::CreateMutexA(nullptr, FALSE, name.c_str());
        const DWORD error = ::GetLastError();
        // CreateMutexA also returns a handle to a mutex that already exists, with
        // ERROR_ALREADY_EXISTS as the last error: only a newly created one counts as taken.
        if (mutex != nullptr && error != ERROR_ALREADY_EXISTS) {
            held_.push_back(mutex);
            continue;
        }
        if (mutex != nullptr) ::CloseHandle(mutex);
        // Handles taken for earlier names are closed as well, so a failed Take leaves nothing
        // held.
        ReleaseAll();
        // Access denied: it exists, made by a run of another user with its own rights.
        if (mutex != nullptr || error == ERROR_ACCESS_DENIED) {
            result.state = UpdateLockState::Busy;
        } else {
            result.state = UpdateLockState::Unavailable;
            result.reason = SystemErrorText(error);
        }
        return result;
    }
    return result;
}

std::string MachineLockName() { return kMachineLock; }

std::string LockNameFor(const std::string& guardedFile) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path file = fs::absolute(guardedFile, error).lexically_normal();
    // This resolves links for the part of the path that exists; when it fails, the lexically
    // normalized absolute path is used instead.
    const fs::path resolved = fs::weakly_canonical(file, error);
    if (!error) file = resolved;
    std::string text = file.generic_string();
    // Lower-cased byte by byte, so the same file reached with different letter case gets the same
    // lock.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::string(kMachineLock) + "." + Hash(text);
}

}  // namespace nuv
