#include "image/image_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace nuv {

namespace {

constexpr size_t kChunkSize = 64 * 1024;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string ReasonOf(int error) { return error ? std::strerror(error) : "unknown error"; }

ImageLoadResult Failure(ImageStream& stream, const char* what, const std::string& path,
                        const std::string& reason) {
    stream.bytes.clear();
    return {false, std::string("Cannot ") + what + " " + path + " - " + reason};
}

// Reads in chunks until the end, so no size is asked of the system and none is cut.
bool ReadAll(std::FILE* file, std::vector<uint8_t>& bytes) {
    for (;;) {
        const size_t filled = bytes.size();
        bytes.resize(filled + kChunkSize);
        const size_t got = std::fread(bytes.data() + filled, 1, kChunkSize, file);
        bytes.resize(filled + got);
        if (got < kChunkSize) return !std::ferror(file);
    }
}

}  // namespace

ImageLoadResult LoadImageFile(ImageStream& stream, const std::string& path) {
    stream.bytes.clear();
    errno = 0;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return Failure(stream, "open", path, ReasonOf(errno));
    try {
        errno = 0;
        if (!ReadAll(file.get(), stream.bytes)) return Failure(stream, "read", path, ReasonOf(errno));
    } catch (const std::bad_alloc&) {
        return Failure(stream, "read", path, "not enough memory");
    }
    return {true, {}};
}

}  // namespace nuv
