// The files a description names are written when the run ends (flash) or
// while it runs (traffic). A description must never make the run overwrite
// anything else, and must not fail only after the run.
#pragma once

#include <string>
#include <vector>

#include "platform/own_files.h"
#include "sim/hub_description.h"

namespace nuv::sim {

// What no file a run is asked to write may be: the program's folders
// (exeDir and workDir end in a separator) and its own files.
struct ProgramPlaces {
    std::string exeDir;
    std::string workDir;
    OwnFiles own;   // the host's (NativeHost::OwnFilesOf)
};

// Refuses a named file that is the description itself, the configuration
// file, an update image candidate (a *.bin file in the executable's folder or
// a board subfolder), a file the program writes itself or keeps for itself,
// or a file named twice; and one whose folder does not exist or that cannot
// be written. Leaves no file behind.
bool CheckNamedFiles(const HubDescription& description, const ProgramPlaces& places, std::string& error);

// A file a command-line option asks the run to write, e.g. {"--record", path}.
struct OutputOption {
    std::string option;
    std::string path;
    std::string scratch;   // a file written first beside it and renamed over it; empty: none
};

// Refuses an option's file that the run reads or writes otherwise: the
// configuration file, an update image candidate, a file the program writes
// itself, one of its own files (the executable, a file in its state folder
// or that folder, a lock file: by any name, a hard link too), another
// option's file, something that is not a file (a fifo would block the run),
// and with a description, the description and the files it names; the same
// for a scratch file. Only compares and looks:
// writes nothing. A file that merely cannot be written is no reason: the
// run goes on without it.
bool CheckOutputOptions(const std::vector<OutputOption>& outputs, const HubDescription* description,
                        const ProgramPlaces& places, std::string& error);

}  // namespace nuv::sim
