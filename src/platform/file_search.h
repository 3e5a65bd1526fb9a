// The platform's file search with a wildcard pattern: the image candidates
// are real files on every host, virtual time included.
#pragma once

#include <string>
#include <vector>

namespace nuv {

// The separator between a folder and a name on this platform.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// The names of the files in folder (ending in a separator) that the
// platform's search matches to pattern (such as "*.bin"), in the order in
// which the file system returns them. Folders, hidden and system files are
// left out. Windows matches without regard to case (and through short 8.3
// names); elsewhere the pattern matches without regard to case and hidden
// means a name beginning with a dot. A folder that cannot be read gives none.
std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern);

}  // namespace nuv
