// Reads a file the simulated hub takes whole (a description, a flash file, a
// record to replay) up to a limit: a file of gigabytes is refused in a line,
// never read until the process runs out of memory.
#pragma once

#include <cstdint>
#include <string>

namespace nuv::sim {

enum class WholeFileRead { Read, CannotBeRead, TooLarge };

// Only a regular file is read. One larger than limit bytes is refused before
// any of it is read, and one that grows past the limit while it is read is
// refused there. content is left alone unless the file was read.
WholeFileRead ReadWholeFile(const std::string& path, uint64_t limit, std::string& content);

}  // namespace nuv::sim
