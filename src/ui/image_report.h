// What the run report says of the image a run loaded.
#pragma once

#include <optional>
#include <string>

#include "image/image_checksum.h"

namespace nuv {

struct Program;

// The image just loaded from path: its size, SHA-256, version text and layout.
void NoteLoadedImage(Program& program, const std::string& path);
// The checksum row the loaded image was held to (none: no row applied).
void NoteChecksumRow(Program& program, const std::optional<ChecksumRow>& row);

}  // namespace nuv
