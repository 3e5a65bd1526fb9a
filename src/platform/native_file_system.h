// The file system of the host the program is built for (win32/ or posix/).
#pragma once

#include <memory>

#include "platform/file_system.h"

namespace nuv {

std::unique_ptr<FileSystem> MakeNativeFileSystem();

}  // namespace nuv
