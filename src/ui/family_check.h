// Which device family the configured main hardware ID names. In an ID of the
// form USB\VID_1EE9&PID_5150 the characters 18 to 21 (from 1) are the product ID.
#pragma once

#include <string>

namespace nuv {

struct Program;

// The product ID begins with "51".
bool MainHWidIsFamily51(const std::string& hardwareId);

// The default family is named by a 51xx or a 6A0C product ID; for any other
// the family probes decide (their result stays for later runs).
void CheckFamily(Program& program);

}  // namespace nuv
