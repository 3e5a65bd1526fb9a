// Writes the files of a demonstration update: a valid firmware image of the
// 126 KB layout, and the flash of a default-family device that holds an older
// firmware the image can update (the same boot region, another version).
//
//   make_image firmware OUT VERSION
//   make_image old-flash OUT IMAGE VERSION
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "image/checksum_rules.h"
#include "image/image_checksum.h"
#include "image/image_layout.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace nuv;

// Builds either a sealed firmware image or an old device flash from seeded filler and writes it to
// OUT. A firmware image is filler of kLayout126MinSize bytes with the vector-map marker, the
// internal-clock bit and both version texts set, then sealed with the checksum of row 1. An old
// flash is kFlashSize bytes of filler with the image's boot region copied to its start and the
// given version written. It therefore differs from the image in version and in the filler past the
// boot region. Read or write failures exit 1, wrong arguments 2.
constexpr size_t kFlashSize = 0x20000;

// Deterministic filler standing for code.
Bytes Filler(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    // Each byte is the low 8 bits of one generator output, so a given size and seed always give
    // the same bytes; seeds 1 and 2 keep the image's filler apart from the old flash's.
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    return bytes;
}

void PutText(Bytes& bytes, int64_t offset, size_t field, const std::string& text) {
    // The whole field is zeroed first, then at most field bytes are copied. Longer text is cut
    // off, and a text that fills the field has no terminating zero.
    std::fill_n(bytes.begin() + offset, field, uint8_t{0});
    std::memcpy(bytes.data() + offset, text.data(), std::min(text.size(), field));
}

// Stores the checksum (big-endian) that makes the row's sum come out 0.
void Seal(Bytes& image, const ChecksumRow& row) {
    // Zeroing both positions first makes the sum the same whatever the filler left there.
    image[static_cast<size_t>(row.highPos)] = 0;
    image[static_cast<size_t>(row.lowPos)] = 0;
    const uint16_t sum = ImageChecksum(image, row);
    // Stores either the sum itself or its 16-bit complement. A sum of 0x1234 complements to
    // 0xEDCC, high byte 0xED then low 0xCC; a sum of 0 casts 0x10000 to 0.
    const auto stored = static_cast<uint16_t>(row.storedIsSum ? sum : 0x10000 - sum);
    image[static_cast<size_t>(row.highPos)] = static_cast<uint8_t>(stored >> 8);
    image[static_cast<size_t>(row.lowPos)] = static_cast<uint8_t>(stored);
}

Bytes Firmware(const std::string& version) {
    Bytes image = Filler(static_cast<size_t>(kLayout126MinSize), 1);
    image[kVectorMapMarkerOffset] = kVectorMapOn;
    image[kClockByteOffset] |= kInternalClockBit;
    PutText(image, kVersionOffset, kVersionLength, version);
    PutText(image, kOemVersionOffset, kOemVersionLength, version);
    // Sealing comes last because a byte changed after it within the row's range would leave the
    // stored checksum wrong.
    Seal(image, *ChecksumRow1(kLayout126MinSize));
    return image;
}

Bytes OldFlash(const Bytes& image, const std::string& version) {
    Bytes flash = Filler(kFlashSize, 2);
    // Only the boot region comes from the image; the rest stays filler, so the old flash shares
    // the boot region but not the code after it.
    std::copy_n(image.begin(), std::min<size_t>(kBootRegionSize, image.size()), flash.begin());
    // The version goes to the copy slot, not to kVersionOffset as in Firmware, while the OEM
    // version uses the same offset in both.
    PutText(flash, kVersionCopySlotOffset, kVersionLength, version);
    PutText(flash, kOemVersionOffset, kOemVersionLength, version);
    return flash;
}

bool Read(const std::string& path, Bytes& bytes) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reading to the end sets eof along with failbit, which counts as success. A file that cannot
    // be opened fails without eof and returns false.
    return static_cast<bool>(in) || in.eof();
}

bool Write(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int Usage() {
    std::cerr << "usage: make_image firmware OUT VERSION\n"
                 "       make_image old-flash OUT IMAGE VERSION\n";
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    Bytes out;
    if (args.size() == 3 && args[0] == "firmware") {
        out = Firmware(args[2]);
    } else if (args.size() == 4 && args[0] == "old-flash") {
        Bytes image;
        // An unreadable file or one shorter than the boot region is refused with exit 1; a wrong
        // argument count exits 2 through Usage.
        if (!Read(args[2], image) || image.size() < static_cast<size_t>(kBootRegionSize)) {
            std::cerr << "make_image: cannot read a firmware image from " << args[2] << "\n";
            return 1;
        }
        out = OldFlash(image, args[3]);
    } else {
        return Usage();
    }
    if (!Write(args[1], out)) {
        std::cerr << "make_image: cannot write " << args[1] << "\n";
        return 1;
    }
    return 0;
}
