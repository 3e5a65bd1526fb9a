// The two selection rules that compare the device's version text with the
// candidates': by project name and version number (Rule V), and the
// same-version test (Rule S).
#pragma once

#include <string>

namespace nuv {

struct Program;
struct ImageSelection;

// The OEM version text of a candidate file: the whole file is loaded into a
// buffer of its own (the program's image stays as it is), and the text is its
// 32 bytes at 0x3100 up to the first zero byte (a shorter file gives a
// shorter text). A file that cannot be read throws.
std::string ReadCandidateVersionText(Program& program, const std::string& path);

// Rule V. The first candidate of the device's project whose number is
// greater than the device's is chosen. A device that does not answer, or
// whose version cannot be read, leaves no decision (none chosen). A device
// found only in flash mode keeps the search's result (one candidate is
// taken) and is marked in the selection. While an update is pending (the
// pending-update record), none newer is never "up to date": the first
// candidate of the device's version is taken, else none.
void ApplyVersionRule(Program& program, ImageSelection& selection);

// Rule S. One candidate whose text equals the device's gives "up to date"
// (and the version record), unless an update is pending; an unread device
// version decides nothing.
void ApplySameVersionRule(Program& program, ImageSelection& selection);

}  // namespace nuv
