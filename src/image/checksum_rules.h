// The checksum rules: which image sizes are checksummed and where.
#pragma once

#include <cstdint>
#include <optional>

#include "image/image_checksum.h"

namespace nuv {

// Row 1, the 126 KB layout: 129024 to 131072 bytes.
std::optional<ChecksumRow> ChecksumRow1(int64_t size);
// Row 2, the 190 KB layout: 194560 to 196608 bytes.
std::optional<ChecksumRow> ChecksumRow2(int64_t size);
// Row 3, exactly the configured special size, checksum in its last two bytes.
std::optional<ChecksumRow> ChecksumRow3(int64_t size, int32_t specialSizeKb);
// Row 4, the fixed-position sizes; a chip class other than 0 also sums the
// bytes from 0x400 up.
std::optional<ChecksumRow> ChecksumRow4(int64_t size, int32_t chipClass);

}  // namespace nuv
