// What --help and --version print: the switches, the options and the exit
// codes, taken from the outcome table so they never drift from the program.
#pragma once

#include <string>

namespace nuv {

// "NUVDravFlasher 2.7.5", one line.
std::string VersionText();

// The whole help text, ending with the exit-code table.
std::string UsageText();

}  // namespace nuv
