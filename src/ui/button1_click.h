// "Browse": the operator loads an update image and the image is checked.
#pragma once

namespace nuv {

struct Program;

// Runs OpenDialog1; a cancelled dialog changes nothing. The chosen file
// replaces the loaded image and its path shows in Edit1. A file that cannot
// be read leaves no image and a line that names it and the reason; a
// checksum mismatch gives "Checksum Error." and keeps the image loaded. A
// valid image enables "Enter Flash Mode" (or, 1 KB, "Upgrade Parameters")
// when a device is matched. Does nothing while a procedure runs: the
// procedure is reading the device and holds the image.
void Button1Click(Program& program);

}  // namespace nuv
