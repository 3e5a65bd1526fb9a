/*
 * Lists the regular files in a folder whose names match a shell pattern, ignoring case and
 * skipping dot names; a folder that won't open gives an empty list.
 */
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include "platform/file_search.h"

namespace nuv {

std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!directory) return names;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.') continue;
        if (::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
        struct stat status {};
        // The name is appended to folder as is, so folder must be empty or end with a slash.
        if (::stat((folder + name).c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        names.push_back(name);
    }
    ::closedir(directory);
    return names;
}

}  // namespace nuv
