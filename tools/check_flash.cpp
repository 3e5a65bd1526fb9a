// Confirms that a default-family update took: the device's flash after the
// run equals the image above the boot region, where the update writes, with
// the version copy slot holding the image's version field as the update puts
// it there; the boot region and the flash above the image are as before.
// Prints the device's versions before and after.
//
//   check_flash BEFORE AFTER IMAGE      exit 0: the update is there; 1: it is not
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "image/image_layout.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace nuv;

bool Read(const std::string& path, Bytes& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::string Text(const Bytes& bytes, int64_t offset, size_t field) {
    std::string text;
    for (size_t i = 0; i < field && offset + static_cast<int64_t>(i) < static_cast<int64_t>(bytes.size()); ++i) {
        const char c = static_cast<char>(bytes[static_cast<size_t>(offset) + i]);
        if (c == '\0') break;
        text += c;
    }
    return text;
}

std::string Hex(int64_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%05llX", static_cast<unsigned long long>(value));
    return text;
}

// The image as the update writes it on a device that keeps its boot region.
Bytes AsWritten(Bytes image) {
    if (static_cast<int64_t>(image.size()) > kVersionCopySlotLast)
        std::copy_n(image.begin() + kVersionOffset, kVersionLength, image.begin() + kVersionCopySlotOffset);
    return image;
}

// The first offset in [from, to) where a and b differ, or -1.
int64_t FirstDifference(const Bytes& a, const Bytes& b, int64_t from, int64_t to) {
    for (int64_t at = from; at < to; ++at)
        if (a[static_cast<size_t>(at)] != b[static_cast<size_t>(at)]) return at;
    return -1;
}

bool Same(const char* what, const Bytes& found, const Bytes& wanted, int64_t from, int64_t to) {
    const int64_t at = FirstDifference(found, wanted, from, to);
    std::cout << "  " << what << " " << Hex(from) << ".." << Hex(to - 1) << ": ";
    if (at < 0) {
        std::cout << "as expected\n";
        return true;
    }
    char line[96];
    std::snprintf(line, sizeof line, "differs first at %s (0x%02X, expected 0x%02X)\n", Hex(at).c_str(),
                  found[static_cast<size_t>(at)], wanted[static_cast<size_t>(at)]);
    std::cout << line;
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::cerr << "usage: check_flash BEFORE AFTER IMAGE\n";
        return 2;
    }
    Bytes before, after, image;
    if (!Read(argv[1], before) || !Read(argv[2], after) || !Read(argv[3], image)) {
        std::cerr << "check_flash: cannot read the three files\n";
        return 2;
    }
    const int64_t length = std::min<int64_t>(static_cast<int64_t>(image.size()), kFirmwareWriteLimit);
    if (before.size() != after.size() || static_cast<int64_t>(after.size()) < length || length <= kBootRegionSize) {
        std::cerr << "check_flash: the flash files and the image do not fit each other\n";
        return 2;
    }
    const int64_t end = static_cast<int64_t>(after.size());
    std::cout << "  version before: \"" << Text(before, kOemVersionOffset, kOemVersionLength) << "\" (OEM), \""
              << Text(before, kVersionCopySlotOffset, kVersionLength) << "\" (version copy slot)\n"
              << "  version after:  \"" << Text(after, kOemVersionOffset, kOemVersionLength) << "\" (OEM), \""
              << Text(after, kVersionCopySlotOffset, kVersionLength) << "\" (version copy slot)\n";
    bool updated = Same("boot region, kept", after, before, 0, kBootRegionSize);
    updated = Same("image, with the version copy slot filled", after, AsWritten(image), kBootRegionSize, length) &&
              updated;
    if (length < end) updated = Same("above the image, kept", after, before, length, end) && updated;
    std::cout << (updated ? "  the device's flash now holds the image\n"
                          : "  the device's flash does NOT hold the image\n");
    return updated ? 0 : 1;
}
