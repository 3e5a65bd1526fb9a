// The files and folders the program keeps for itself. No output a run is
// asked to write (a run report, a record, a simulated device's file) may
// be one of them, lie in one of the folders, or be another name of either.
#pragma once

#include <string>
#include <vector>

namespace nuv {

struct OwnPath {
    std::string path;
    std::string what;   // how a refusal names it: "the program itself"
};

using OwnFiles = std::vector<OwnPath>;

}  // namespace nuv
