// Writing the program's files through the host's file system: the memo
// lines as text, and raw bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nuv {

struct Frame;

// Lines as the memo saves them: each ended by CR LF; a line's own trailing
// line feed stays in front of its CR LF.
std::string LinesAsText(const std::vector<std::string>& lines);

// Writes the file; a failure is noted in the diagnostic trace and the run goes
// on. False when the file could not be written, with the reason.
bool WriteFileOrTrace(Frame& frame, const std::string& path, std::string_view bytes, std::string& reason);
void WriteFileOrTrace(Frame& frame, const std::string& path, std::string_view bytes);

// "Cannot write <target> - <reason>": the line for something that could not
// be created or written.
std::string WriteFailureLine(const std::string& target, const std::string& reason);

// The diagnostic-trace line for something that could not be created or written.
void TraceWriteFailure(Frame& frame, const std::string& target, const std::string& reason);

}  // namespace nuv
