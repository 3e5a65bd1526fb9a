/*
 * Reads the executable's path and the current folder from the process through the ANSI Windows
 * calls, turning each failure into an empty string; ExecutableFolder is derived from
 * ExecutableFile.
 */
#include "platform/win32/win32_paths.h"

#include <windows.h>

#include <vector>

namespace nuv {

std::string ExecutableFile() {
    // GetModuleFileNameA cuts the path to the buffer: grow until it fits.
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameA(nullptr, buffer.data(),
                                                  static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        // A length equal to the buffer size means the path was cut, so the buffer doubles (260,
        // 520, 1040, ...) and the call is made again.
        if (length < buffer.size()) return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

std::string ExecutableFolder() {
    const std::string path = ExecutableFile();
    const size_t separator = path.find_last_of("\\/");
    // For "C:\App\nuv.exe" this gives "C:\App\"; a path with no separator, or an empty one, gives
    // an empty string.
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::string WorkingFolder() {
    // With no buffer the call returns the size needed including the terminating zero; the second
    // call returns the length without it, so a length of size or more means the folder grew
    // between the calls.
    const DWORD size = ::GetCurrentDirectoryA(0, nullptr);
    if (size == 0) return {};
    std::vector<char> buffer(size, '\0');
    const DWORD length = ::GetCurrentDirectoryA(size, buffer.data());
    if (length == 0 || length >= size) return {};
    std::string folder(buffer.data(), length);
    // A drive's root such as "C:\" already ends in a separator and is left as it is.
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

}  // namespace nuv
