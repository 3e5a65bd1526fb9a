// What a start-up run does with the one image it chose: load it, check it,
// and hand it to a machine or to the operator's confirmation.
#pragma once

namespace nuv {

struct Program;
struct ImageSelection;

// Loads slot 0 from the folder it was found in (a file that cannot be read
// throws). A 1 KB image starts the parameter machine (except on a family
// whose 1 KB images are load-code blocks); otherwise the start-up
// checksum (CHECKSUMMODE 1), then the update machine or the Update-button way.
void LoadAndHandOver(Program& program, const ImageSelection& selection);

}  // namespace nuv
