#include "protocol/read_flash_echo.h"

#include <algorithm>
#include <cstdio>

#include "device/device_session.h"
#include "wire/wire_format.h"

namespace nuv {

namespace {

bool Refused(DeviceSession& session) {
    ++session.report.refusedAnswers;
    return false;
}

}  // namespace

bool AnswerIsForRequest(DeviceSession& session, const uint8_t* request, const uint8_t* answer, bool lastExchange) {
    const bool repeated = std::equal(request, request + wire::kAddressedHeader, answer);
    if (session.readFlashEcho == ReadFlashEcho::Unknown) {
        // One stale answer must not turn the check off for the connection:
        // only a read whose every exchange disagrees shows a device that
        // never repeats the request.
        if (repeated) {
            session.readFlashEcho = ReadFlashEcho::Repeated;
            return true;
        }
        if (!lastExchange) return Refused(session);
        session.readFlashEcho = ReadFlashEcho::NotRepeated;
        session.diagnosticTrace.Append("ReadFlash answers do not repeat the request: not checked");
        return true;
    }
    if (repeated || session.readFlashEcho == ReadFlashEcho::NotRepeated) return true;
    char line[80];
    std::snprintf(line, sizeof line, "ReadFlash 0x%06X: the answer is for another request",
                  static_cast<unsigned>(wire::GetAddress24(request + 1)));
    session.diagnosticTrace.Append(line);
    return Refused(session);
}

}  // namespace nuv
