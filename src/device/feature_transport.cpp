/*
 * Moves one feature report to or from an open HID device with retries, and counts the outcome in
 * the session's run report. A send remembers its opcode so that a later fetch's failure is filed
 * as the answer to that request; the failure map's key names the request by its opcode or as
 * "other request".
 */
#include "device/feature_transport.h"

#include <algorithm>
#include <array>
#include <string>

#include "device/device_session.h"
#include "wire/wire_format.h"

namespace nuv {

namespace {

constexpr int kAttempts = kTransportAttempts;
constexpr uint32_t kRetryPauseMs = kTransportRetryPauseMs;
constexpr uint8_t kMaxPayload = wire::kPayloadSize;
constexpr int kFeatureReportSize = wire::kFeatureReportSize;

// What a transfer was for, as the run report counts its failures: a sent
// report by its opcode, an answer by the request sent before it.
std::string TransferKind(int opcode, bool send) {
    // A negative opcode (a send with no payload) has no name, so the key becomes "other request"
    // or "answer to other request".
    const char* name = opcode >= 0 ? wire::OpcodeName(static_cast<uint8_t>(opcode)) : nullptr;
    const std::string request = name != nullptr ? name : "other request";
    return send ? request : "answer to " + request;
}

}  // namespace

bool FeatureTransport(DeviceSession& session, DeviceHandle handle, bool send, uint8_t reportId, uint8_t* payload,
                      uint8_t length) {
    HidServices& services = session.hid;
    Clock& clock = session.clock;
    // A negative pause means none; a longer payload than the report holds is cut.
    const int32_t pause = session.settings.AllHidCommandDelay;
    if (pause > 0) clock.Sleep(static_cast<uint32_t>(pause));
    if (payload == nullptr) length = 0;
    length = std::min(length, kMaxPayload);
    // Only sends set the opcode; a fetch reuses the one left by the last send.
    if (send) session.report.lastRequestOpcode = length > 0 ? payload[0] : -1;

    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Zeroed on each attempt so no bytes of a failed attempt carry into the next one.
        std::array<uint8_t, kFeatureReportSize> report{};
        report[0] = reportId;
        bool ok = false;
        if (send) {
            std::copy_n(payload, length, report.begin() + 1);
            ok = services.SetFeature(handle, report.data(), kFeatureReportSize);
            if (!ok) {
                session.diagnosticTrace.Append("failed HidD_SetFeature - " +
                                                    std::to_string(services.GetLastError()));
                clock.Sleep(kRetryPauseMs);
            }
        } else {
            ok = services.GetFeature(handle, report.data(), kFeatureReportSize);
            if (!ok) {
                session.diagnosticTrace.Append("failed HidD_GetFeature - " +
                                                    std::to_string(services.GetLastError()));
                clock.Sleep(kRetryPauseMs);
            }
            // Copied even when the fetch failed, so the payload then holds this attempt's buffer.
            std::copy_n(report.begin() + 1, length, payload);
        }
        if (ok) return true;
        // Counts retries, not attempts: ten failures add nine retries and one failed request.
        if (attempt + 1 < kAttempts) ++session.report.transferRetries;
    }
    ++session.report.failedRequests[TransferKind(session.report.lastRequestOpcode, send)];
    return false;
}

}  // namespace nuv
