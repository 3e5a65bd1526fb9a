#include "protocol/read_flash_echo.h"

#include <algorithm>
#include <cstdio>

#include "device/device_session.h"
#include "wire/wire_format.h"

namespace nuv {

bool AnswerIsForRequest(DeviceSession& session, const uint8_t* request, const uint8_t* answer) {
    const bool repeated = std::equal(request, request + wire::kAddressedHeader, answer);
    if (session.readFlashEcho == ReadFlashEcho::Unknown) {
        session.readFlashEcho = repeated ? ReadFlashEcho::Repeated : ReadFlashEcho::NotRepeated;
        if (!repeated) session.diagnosticTrace.Append("ReadFlash answers do not repeat the request: not checked");
    }
    if (repeated || session.readFlashEcho == ReadFlashEcho::NotRepeated) return true;
    char line[80];
    std::snprintf(line, sizeof line, "ReadFlash 0x%06X: the answer is for another request",
                  static_cast<unsigned>(wire::GetAddress24(request + 1)));
    session.diagnosticTrace.Append(line);
    return false;
}

}  // namespace nuv
