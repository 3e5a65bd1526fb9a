// The loaded image's version in the operator messages.
#pragma once

namespace nuv {

struct Program;

// Appends an empty line and "New Firmware Version: <text>\n" (from the field
// that carries the family's version); nothing when no image is loaded.
void ShowImageVersion(Program& program);

}  // namespace nuv
