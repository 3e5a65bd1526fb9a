// The one base of every refusal of the program's inputs (DRAV.ini, its
// numbers and versions, the folders and images it reads). A run ends such a
// refusal with its line; whoever judges a run (the entry, the fuzzers)
// catches this type, so a refusal added later is not taken for a fault.
#pragma once

#include <stdexcept>

namespace nuv {

class InputRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace nuv
