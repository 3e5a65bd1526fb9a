/*
 * Names result logs by local time and parses such names back, writes the operator messages as the
 * result log beside the executable, and writes the diagnostic trace to a fixed file there.
 * SaveResultLog records the path and whether the write succeeded in the run report; on failure it
 * sends the failure line and the log's lines to standard error and adds the failure line to the
 * operator messages.
 */
#include "app/result_log.h"

#include <cstdio>
#include <vector>

#include "app/frame.h"
#include "app/text_file.h"

namespace nuv {

namespace {

// A deployment script reads the log; when there is none it still finds the
// reason and the log's lines on standard error.
void ReportLostResultLog(Frame& frame, const std::string& path, const std::string& reason,
                         const std::vector<std::string>& lines) {
    const std::string failure = WriteFailureLine("the result log " + path, reason);
    std::string text = failure + "; its lines follow:\n";
    for (const std::string& line : lines) text += line + "\n";
    frame.host.system.WriteStderr(text);
    frame.operatorMessages.Append(failure);
}

}  // namespace

std::string ResultLogName(const LocalTime& t) {
    char stamp[32];
    // Each field is zero-padded to a fixed width, so a four-digit year gives a 14-digit stamp.
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return std::string("NUVDRAVlog") + stamp + ".txt";
}

std::optional<LocalTime> ResultLogTime(const std::string& name) {
    const std::string prefix = "NUVDRAVlog";
    const std::string suffix = ".txt";
    constexpr size_t kStampLength = 14;
    // Length, prefix and suffix are checked first, so the substrings below stay inside the name; a
    // 15-digit stamp fails the length test.
    if (name.size() != prefix.size() + kStampLength + suffix.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(prefix.size() + kStampLength, suffix.size(), suffix) != 0)
        return std::nullopt;
    const std::string stamp = name.substr(prefix.size(), kStampLength);
    // Only digits remain, and each field is at most 4 of them, so std::stoi cannot throw here.
    if (stamp.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const auto field = [&stamp](size_t at, size_t length) { return std::stoi(stamp.substr(at, length)); };
    return LocalTime{field(0, 4), field(4, 2), field(6, 2), field(8, 2), field(10, 2), field(12, 2)};
}

bool SaveResultLog(Frame& frame) {
    const std::string path = frame.host.exeDir + ResultLogName(frame.host.clock.Now());
    // A copy taken before the write: the file and the standard-error fallback hold the same lines,
    // without the failure line appended to the messages afterwards.
    const std::vector<std::string> lines = frame.operatorMessages.lines;
    std::string reason;
    frame.report.resultLogPath = path;
    frame.report.resultLogWritten = WriteFileOrTrace(frame, path, LinesAsText(lines), reason);
    if (frame.report.resultLogWritten) return true;
    ReportLostResultLog(frame, path, reason, lines);
    return false;
}

void SaveTraceFile(Frame& frame) {
    const std::string path = frame.host.exeDir + "Mesaage.log";
    // Unlike the result log, no standard-error fallback is made here for a failed write.
    WriteFileOrTrace(frame, path, LinesAsText(frame.diagnosticTrace.lines));
}

}  // namespace nuv
