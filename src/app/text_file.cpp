/*
 * Formats memo lines as CR LF text and writes whole files through the host file system. A failed
 * write becomes a "Cannot write <target> - <reason>" line in the diagnostic trace instead of
 * stopping the run.
 */
#include "app/text_file.h"

#include "app/frame.h"

namespace nuv {

std::string LinesAsText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

bool WriteFileOrTrace(Frame& frame, const std::string& path, std::string_view bytes, std::string& reason) {
    if (frame.host.files.WriteWholeFile(path, bytes, reason)) return true;
    TraceWriteFailure(frame, path, reason);
    return false;
}

void WriteFileOrTrace(Frame& frame, const std::string& path, std::string_view bytes) {
    std::string reason;
    // The reason is only traced, so callers of this form learn nothing of a failure.
    WriteFileOrTrace(frame, path, bytes, reason);
}

std::string WriteFailureLine(const std::string& target, const std::string& reason) {
    return "Cannot write " + target + " - " + reason;
}

void TraceWriteFailure(Frame& frame, const std::string& target, const std::string& reason) {
    frame.diagnosticTrace.Append(WriteFailureLine(target, reason));
}

}  // namespace nuv
