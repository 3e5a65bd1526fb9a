// The loaded image's version in the operator messages.
#pragma once

namespace nuv {

struct Program;

// Appends an empty line and "New Firmware Version: <text>\n" (the FF89 and
// FF52 families' OEM version field, the others' version field); nothing
// when no image is loaded.
void ShowImageVersion(Program& program);

}  // namespace nuv
