// The endings of a start-up run that hands nothing over.
#pragma once

#include <string>

namespace nuv {

struct Program;
struct ImageSelection;

// The final outcome of a selection that chose no single image: no image
// (34), no image and no device (32), several images (33), up to date (35),
// several images for a device that the version rule found in flash mode (41).
void ApplyFinalOutcome(Program& program, const ImageSelection& selection);

// "##Checksum Error##" (36).
void EndWithChecksumFailure(Program& program);

// A parameter image chosen by a docking re-run while the update machine runs (42).
void EndWithParameterImageWhileDocking(Program& program);

// An error that ended the run, already shown by the framework's error
// display: its line in the result log and exit code 37.
void EndWithStartupError(Program& program, const std::string& error);

}  // namespace nuv
