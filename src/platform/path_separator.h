// The separator between a folder and a name on the platform the program is
// built for: board folders are named with it.
#pragma once

namespace nuv {

#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

}  // namespace nuv
