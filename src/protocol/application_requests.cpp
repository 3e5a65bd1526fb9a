/*
 * Builds the feature-report requests that the running application firmware answers, all sent
 * through FeatureTransport on ApplicationHandle. Each result reports only whether the transfers
 * succeeded, not any status from the device.
 */
#include "protocol/application_requests.h"

#include <array>

#include "device/device_session.h"
#include "device/feature_transport.h"
#include "protocol/request_route.h"
#include "wire/wire_format.h"

namespace nuv {

namespace {

constexpr uint32_t kFlashModeSwitchMs = 1000;
constexpr uint32_t kParameterControlPauseMs = 200;

}  // namespace

bool EnterFlashMode(DeviceSession& session) {
    std::array<uint8_t, 2> request = {wire::kEnterFlashMode, 0};
    const bool sent = FeatureTransport(session, ApplicationHandle(session), true,
                                       session.runtime.ReportId, request.data(), request.size());
    // The pause happens even when the send failed.
    session.clock.Sleep(kFlashModeSwitchMs);
    return sent;
}

ParameterArea ParameterControl(DeviceSession& session, uint8_t selector) {
    const DeviceHandle handle = ApplicationHandle(session);
    // One buffer holds the request (opcode and selector), of which only 2 bytes are sent, and then
    // receives the full-size answer.
    std::array<uint8_t, wire::kParameterAnswerSize> buffer = {wire::kParameterControl, selector};
    const bool sent = FeatureTransport(session, handle, true, wire::kFixedReportId, buffer.data(), 2);
    const bool fetched =
        FeatureTransport(session, handle, false, wire::kFixedReportId, buffer.data(), buffer.size());
    session.clock.Sleep(kParameterControlPauseMs);

    ParameterArea area;
    area.flashAddress = wire::GetAddress24(&buffer[wire::kParameterFlashAddressAt]);
    area.bufferAddress = wire::GetAddress24(&buffer[wire::kParameterBufferAddressAt]);
    // The length is a single answer byte, so it ranges from 0 to 255.
    area.length = buffer[wire::kParameterLengthAt];
    // The fields are filled even after a failed transfer; `answered` tells callers whether to
    // trust them.
    area.answered = sent && fetched;
    return area;
}

bool WriteMemoryByte(DeviceSession& session, uint32_t address, uint8_t value) {
    std::array<uint8_t, wire::kAddressedHeader + 1> request{};
    // The layout is an opcode chosen from the address, the 24-bit address in bytes 1 to 3, a 1 in
    // byte 4, then the value after the header.
    request[0] = wire::WriteMemoryOpcode(address);
    wire::PutAddress24(&request[1], address);
    request[4] = 1;
    request[wire::kAddressedHeader] = value;
    return FeatureTransport(session, ApplicationHandle(session), true, wire::kFixedReportId,
                            request.data(), request.size());
}

}  // namespace nuv
