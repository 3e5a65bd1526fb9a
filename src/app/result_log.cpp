#include "app/result_log.h"

#include <cstdio>

#include "app/frame.h"
#include "app/text_file.h"

namespace nuv {

std::string ResultLogName(const LocalTime& t) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return std::string("NUVDRAVlog") + stamp + ".txt";
}

void SaveResultLog(Frame& frame) {
    const std::string path = frame.host.exeDir + ResultLogName(frame.host.clock.Now());
    WriteFileOrTrace(frame, path, LinesAsText(frame.operatorMessages.lines));
}

void SaveTraceFile(Frame& frame) {
    const std::string path = frame.host.exeDir + "Mesaage.log";
    WriteFileOrTrace(frame, path, LinesAsText(frame.diagnosticTrace.lines));
}

}  // namespace nuv
