// Loading an update image from a file.
#pragma once

#include <string>

#include "image/image_stream.h"

namespace nuv {

struct ImageLoadResult {
    bool loaded = false;
    std::string error;  // why not: a line naming the file and the system's reason
    explicit operator bool() const { return loaded; }
};

// Empties the stream, then reads the whole file into it. On failure the
// stream stays empty and the result says why; nothing is thrown.
ImageLoadResult LoadImageFile(ImageStream& stream, const std::string& path);

}  // namespace nuv
