/*
 * Reads a regular file into a string with the size limit checked twice: once from the file's size
 * before opening it, and again while reading in 64 KiB blocks.
 */
#include "sim/whole_file.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

namespace nuv::sim {

WholeFileRead ReadWholeFile(const std::string& path, uint64_t limit, std::string& content) {
    std::error_code error;
    // Reading a folder throws from the stream.
    if (!std::filesystem::is_regular_file(path, error)) return WholeFileRead::CannotBeRead;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return WholeFileRead::CannotBeRead;
    if (size > limit) return WholeFileRead::TooLarge;
    std::ifstream in(path, std::ios::binary);
    if (!in) return WholeFileRead::CannotBeRead;
    std::string read;
    read.reserve(static_cast<size_t>(size));
    // Each pass appends what gcount says was read; a short read at the end sets the fail state,
    // which ends the loop.
    char block[1 << 16];
    while (in) {
        in.read(block, sizeof block);
        read.append(block, static_cast<size_t>(in.gcount()));
        if (read.size() > limit) return WholeFileRead::TooLarge;
    }
    // Reaching end of file sets fail but not bad, so only a real read error is refused here.
    if (in.bad()) return WholeFileRead::CannotBeRead;
    content = std::move(read);
    return WholeFileRead::Read;
}

}  // namespace nuv::sim
