/*
 * Returns the bare names of plain files matching pattern; folders, hidden and system entries are
 * left out, and no match gives an empty list.
 */
#include <windows.h>

#include "platform/file_search.h"

namespace nuv {

std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry{};
    // Joined as is, so folder needs its trailing separator.
    const HANDLE search = ::FindFirstFileA((folder + pattern).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    constexpr DWORD kSkipped = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    do {
        if ((entry.dwFileAttributes & kSkipped) == 0) names.emplace_back(entry.cFileName);
    } while (::FindNextFileA(search, &entry));
    ::FindClose(search);
    return names;
}

}  // namespace nuv
