// Loading an update image from a file.
#pragma once

#include <string>

#include "image/image_stream.h"
#include "platform/file_system.h"

namespace nuv {

struct ImageLoadResult {
    bool loaded = false;
    std::string error;  // why not: "Cannot read <path> - <the system's reason>"
    explicit operator bool() const { return loaded; }
};

// Empties the stream, then reads the whole file into it. On failure (missing,
// a folder, no rights, locked by another program) the stream stays empty and
// the result says why; nothing is thrown.
ImageLoadResult LoadImageFile(FileSystem& files, ImageStream& stream, const std::string& path);

}  // namespace nuv
