// Loading an update image from a file.
#pragma once

#include <string>

#include "app/input_refused.h"
#include "image/image_stream.h"
#include "platform/file_system.h"

namespace nuv {

struct ImageLoadResult {
    bool loaded = false;
    std::string error;  // why not: "Cannot read <path> - <the system's reason>"
    explicit operator bool() const { return loaded; }
};

// An image the run needs that cannot be read, raised with the load's line:
// the run ends as for any other input it refuses.
class ImageFileError : public InputRefused {
public:
    using InputRefused::InputRefused;
};

// Empties the stream, then reads the whole file into it. On failure (missing,
// a folder, no rights, locked by another program) the stream stays empty and
// the result says why; nothing is thrown.
ImageLoadResult LoadImageFile(FileSystem& files, ImageStream& stream, const std::string& path);

}  // namespace nuv
