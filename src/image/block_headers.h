// The headers of the two 1 KB image forms: the load-code block, which names
// its own length and target address, and the parameter file.
#pragma once

#include <cstdint>
#include <span>

namespace nuv {

constexpr uint16_t kLoadCodeMagic = 0x8910;  // bytes 0x10 0x89
constexpr uint8_t kParameterFileMarker0 = 0x80;
constexpr uint8_t kParameterFileMarker1 = 0x51;
constexpr int64_t kFlashPageSize = 1024;

// All three fields little-endian; missing bytes read as 0.
struct LoadCodeHeader {
    uint16_t magic = 0;    // offset 0
    uint16_t length = 0;   // offset 2: bytes written and compared, header included
    uint16_t address = 0;  // offset 4: device address of the block's first byte
};

LoadCodeHeader ReadLoadCodeHeader(std::span<const uint8_t> image);
bool HasLoadCodeMagic(std::span<const uint8_t> image);

enum class LoadCodeVerdict {
    Accepted,
    NotOnePage,        // empty, or more than one 1 KB page
    WrongMagic,
    LengthBeyondBlock, // more than 1024 bytes or more than the file holds
    NothingToWrite,    // a length of 0: the page would be erased and nothing written or compared
    AddressOffPage,    // the page erase would destroy bytes that are never rewritten
};

// The checks before a block is erased and written into flash, in this order.
LoadCodeVerdict CheckLoadCodeBlock(std::span<const uint8_t> image);

// Whether the header's length stays inside the block and the file, for
// writing the block byte by byte (no page is erased there).
bool LoadCodeLengthFits(std::span<const uint8_t> image);

bool HasParameterFileMarker(std::span<const uint8_t> image);
uint16_t ParameterFileSize(std::span<const uint8_t> image);  // offset 2

enum class ParameterFileVerdict {
    Accepted,
    NotParameterFile,  // first two bytes are not 0x80 0x51
    SizeMismatch,      // the size field differs from the device's parameter area
    SizeBeyondFile,    // the agreed size is more than the file holds
};

// The checks before a parameter file is written into the device's parameter
// area of `deviceLength` bytes, in this order.
ParameterFileVerdict CheckParameterFile(std::span<const uint8_t> image, int64_t deviceLength);

}  // namespace nuv
