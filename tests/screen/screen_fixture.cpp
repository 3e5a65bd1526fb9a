// Writes what a screen test runs the program with into a folder: an update
// image "fw.bin" (version ABC1.10), the flash of a simulated hub that holds
// an older firmware for it "hub.img" (ABC1.05), and "DRAV.ini".
//
//   screen_fixture FOLDER [KEY=VALUE ...]   each KEY=VALUE pair is SECTION.KEY=VALUE for DRAV.ini
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "image/checksum_rules.h"
#include "image/image_builder.h"
#include "image/image_layout.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Zeros the whole field before copying, so a shorter text leaves no fill bytes behind it; offset
// plus field must lie inside bytes.
void WriteText(Bytes& bytes, int64_t offset, size_t field, const std::string& text) {
    std::fill_n(bytes.begin() + offset, field, uint8_t{0});
    std::copy(text.begin(), text.end(), bytes.begin() + offset);
}

// True only if the file opened and the whole content was written.
bool Save(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace nuv;
    using namespace nuv::testing;
    // Exit 2 marks a usage or argument error, 1 a failed write.
    if (argc < 2) {
        std::fprintf(stderr, "usage: screen_fixture FOLDER [SECTION.KEY=VALUE ...]\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";

    // The image has the minimum size for its layout and carries ABC1.10 in both version fields; it
    // is sealed only if ChecksumRow1 gives a row for that size.
    Bytes image = FilledImage(static_cast<size_t>(kLayout126MinSize), 1);
    WriteText(image, kVersionOffset, kVersionLength, "ABC1.10");
    WriteText(image, kOemVersionOffset, kOemVersionLength, "ABC1.10");
    if (const auto row = ChecksumRow1(kLayout126MinSize)) Seal(image, *row);

    // A 128 KiB flash erased to 0xFF that shares the image's boot region but names ABC1.05 as its
    // OEM version.
    Bytes flash(0x20000, 0xFF);
    std::copy_n(image.begin(), kBootRegionSize, flash.begin());
    WriteText(flash, kOemVersionOffset, kOemVersionLength, "ABC1.05");

    // The maps keep sections and keys sorted whatever the argument order, and a repeated key keeps
    // its last value.
    std::map<std::string, std::map<std::string, std::string>> ini;
    for (int i = 2; i < argc; ++i) {
        const std::string pair = argv[i];
        // The section ends at the first dot and the key at the first '='; a '=' before the dot is
        // refused, so "A=b.c" fails while "OPTION.Path=a.b" keeps "a.b" as its value.
        const size_t dot = pair.find('.'), equals = pair.find('=');
        if (dot == std::string::npos || equals == std::string::npos || equals < dot) {
            std::fprintf(stderr, "screen_fixture: not SECTION.KEY=VALUE: %s\n", argv[i]);
            return 2;
        }
        ini[pair.substr(0, dot)][pair.substr(dot + 1, equals - dot - 1)] = pair.substr(equals + 1);
    }
    std::string config;
    for (const auto& [section, keys] : ini) {
        config += "[" + section + "]\r\n";
        for (const auto& [key, value] : keys) config += key + "=" + value + "\r\n";
    }

    // The saves stop at the first failure, leaving the later files unwritten.
    const bool saved = Save(folder + "fw.bin", std::string(image.begin(), image.end())) &&
                       Save(folder + "hub.img", std::string(flash.begin(), flash.end())) &&
                       Save(folder + "DRAV.ini", config);
    if (!saved) std::fprintf(stderr, "screen_fixture: cannot write into %s\n", folder.c_str());
    return saved ? 0 : 1;
}
