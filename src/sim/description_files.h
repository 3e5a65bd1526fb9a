// The files a description names are written when the run ends (flash) or
// while it runs (traffic). A description must never make the run overwrite
// anything else, and must not fail only after the run.
#pragma once

#include <string>
#include <vector>

#include "sim/hub_description.h"

namespace nuv::sim {

// Refuses a named file that is the description itself, the configuration
// file, an update image candidate (a *.bin file in the executable's folder or
// a board subfolder), a file the program writes itself, or a file named
// twice; and one whose folder does not exist or that cannot be written.
// exeDir and workDir end in a separator. Leaves no file behind.
bool CheckNamedFiles(const HubDescription& description, const std::string& exeDir, const std::string& workDir,
                     std::string& error);

// A file a command-line option asks the run to write, e.g. {"--record", path}.
struct OutputOption {
    std::string option;
    std::string path;
    std::string scratch;   // a file written first beside it and renamed over it; empty: none
};

// Refuses an option's file that the run reads or writes otherwise: the
// configuration file, an update image candidate, a file the program writes
// itself, another option's file, something that is not a file (a fifo
// would block the run), and with a description, the description and the
// files it names; the same for a scratch file. Only compares and looks:
// writes nothing. A file that merely cannot be written is no reason: the
// run goes on without it.
bool CheckOutputOptions(const std::vector<OutputOption>& outputs, const HubDescription* description,
                        const std::string& exeDir, const std::string& workDir, std::string& error);

}  // namespace nuv::sim
