/*
 * Reads a whole image file through the host file system into an ImageStream. A failed read or a
 * failed copy becomes a returned error line.
 */
#include "image/image_file.h"

#include <new>

namespace nuv {

ImageLoadResult LoadImageFile(FileSystem& files, ImageStream& stream, const std::string& path) {
    // Cleared first, so every failure leaves size 0, which means no image is loaded.
    stream.bytes.clear();
    std::string content;
    std::string reason;
    if (!files.ReadWholeFile(path, content, reason)) return {false, "Cannot read " + path + " - " + reason};
    try {
        stream.bytes.assign(content.begin(), content.end());
    } catch (const std::bad_alloc&) {
        stream.bytes.clear();
        return {false, "Cannot read " + path + " - not enough memory"};
    }
    return {true, {}};
}

}  // namespace nuv
