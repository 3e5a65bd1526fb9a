/*
 * Reads the headers of the load-code block and the parameter file, and checks each before it is
 * written to the device, returning the first check that fails.
 */
#include "image/block_headers.h"

#include <algorithm>

#include "image/image_fields.h"

namespace nuv {

namespace {

// The size is made signed so it compares directly with the int64_t page size and device length.
int64_t SizeOf(std::span<const uint8_t> image) { return static_cast<int64_t>(image.size()); }

}  // namespace

LoadCodeHeader ReadLoadCodeHeader(std::span<const uint8_t> image) {
    return LoadCodeHeader{LittleEndian16At(image, 0), LittleEndian16At(image, 2),
                          LittleEndian16At(image, 4)};
}

bool HasLoadCodeMagic(std::span<const uint8_t> image) {
    return LittleEndian16At(image, 0) == kLoadCodeMagic;
}

LoadCodeVerdict CheckLoadCodeBlock(std::span<const uint8_t> image) {
    // The size is checked first, so every later check reads within one page. A 1025-byte image
    // gives NotOnePage.
    if (image.empty() || SizeOf(image) > kFlashPageSize) return LoadCodeVerdict::NotOnePage;
    if (!HasLoadCodeMagic(image)) return LoadCodeVerdict::WrongMagic;
    if (!LoadCodeLengthFits(image)) return LoadCodeVerdict::LengthBeyondBlock;
    if (ReadLoadCodeHeader(image).length == 0) return LoadCodeVerdict::NothingToWrite;
    // An address of 0x0400 passes; 0x0410 leaves 16 and gives AddressOffPage.
    if (ReadLoadCodeHeader(image).address % kFlashPageSize != 0) return LoadCodeVerdict::AddressOffPage;
    return LoadCodeVerdict::Accepted;
}

bool LoadCodeLengthFits(std::span<const uint8_t> image) {
    // The length may not exceed the file or one page, whichever is smaller: a 600-byte file whose
    // length field says 700 fails.
    return ReadLoadCodeHeader(image).length <= std::min(SizeOf(image), kFlashPageSize);
}

bool HasParameterFileMarker(std::span<const uint8_t> image) {
    return ByteAt(image, 0) == kParameterFileMarker0 && ByteAt(image, 1) == kParameterFileMarker1;
}

uint16_t ParameterFileSize(std::span<const uint8_t> image) { return LittleEndian16At(image, 2); }

ParameterFileVerdict CheckParameterFile(std::span<const uint8_t> image, int64_t deviceLength) {
    if (!HasParameterFileMarker(image)) return ParameterFileVerdict::NotParameterFile;
    if (ParameterFileSize(image) != deviceLength) return ParameterFileVerdict::SizeMismatch;
    // Runs after the size match, so a size field of 512 equal to a 512-byte device area still
    // fails with SizeBeyondFile for a 300-byte file.
    if (deviceLength > SizeOf(image)) return ParameterFileVerdict::SizeBeyondFile;
    return ParameterFileVerdict::Accepted;
}

}  // namespace nuv
