/*
 * Writes and removes the read-back dump at one fixed path in the working folder; a failure of
 * either goes to standard error, and a failed removal also to the trace.
 */
#include "app/readback_dump.h"

#include <string_view>

#include "app/frame.h"
#include "app/text_file.h"

namespace nuv {

namespace {

std::string DumpPath(const Frame& frame) { return frame.host.workDir + "flashbin.000"; }

void ToStandardError(Frame& frame, const std::string& line) { frame.host.system.WriteStderr(line + "\n"); }

}  // namespace

void WriteReadBackDump(Frame& frame, std::span<const uint8_t> bytes) {
    // The bytes are viewed as characters without a copy; the length is explicit, so zero bytes
    // pass unchanged.
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string reason;
    if (!WriteFileOrTrace(frame, DumpPath(frame), raw, reason))
        ToStandardError(frame, WriteFailureLine("the read-back dump " + DumpPath(frame), reason));
}

void RemoveReadBackDump(Frame& frame) {
    std::string reason;
    // Only a false return is reported.
    if (frame.host.files.RemoveFile(DumpPath(frame), reason)) return;
    const std::string line = "Cannot remove the earlier read-back dump " + DumpPath(frame) + " - " + reason;
    frame.diagnosticTrace.Append(line);
    ToStandardError(frame, line);
}

}  // namespace nuv
