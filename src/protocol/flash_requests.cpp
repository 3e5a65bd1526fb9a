/*
 * Builds the flash-mode requests that clear, load, erase, program, checksum and read the device's
 * flash, and sends them as feature reports on the handle that FlashHandle returns. Each request is
 * a small byte array with its opcode in the first byte. It goes out through Send, and where an
 * answer is expected, the answer is read back through Fetch. The page buffer requests also keep
 * the session's pageMirror in step with what was sent, and erase and program pause afterwards.
 */
#include "protocol/flash_requests.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "device/device_session.h"
#include "device/feature_transport.h"
#include "protocol/read_flash_echo.h"
#include "protocol/request_route.h"
#include "wire/wire_format.h"

namespace nuv {

namespace {

// This pause follows each erase or program request, whatever its outcome.
constexpr uint32_t kFlashWritePauseMs = 5;

// Sends the first length bytes of the array. The default is the whole array; callers with a
// variable payload pass a shorter length.
template <size_t N>
bool Send(DeviceSession& session, std::array<uint8_t, N>& payload, uint8_t length = N) {
    return FeatureTransport(session, FlashHandle(session), true, wire::kFlashReportId, payload.data(),
                            length);
}

template <size_t N>
bool Fetch(DeviceSession& session, std::array<uint8_t, N>& payload, uint8_t length = N) {
    return FeatureTransport(session, FlashHandle(session), false, wire::kFlashReportId, payload.data(),
                            length);
}

// Opcode, 24-bit address and a 16-bit count: the erase and program layout.
std::array<uint8_t, wire::kBlockRequestSize> BlockRequest(uint8_t opcode, uint32_t address, uint16_t count) {
    // The layout is byte 0 for the opcode, three bytes from index 1 for the address and two bytes
    // from index 4 for the count.
    std::array<uint8_t, wire::kBlockRequestSize> request{};
    request[0] = opcode;
    wire::PutAddress24(&request[1], address);
    wire::PutCount16(&request[4], count);
    return request;
}

}  // namespace

// The mirror is reset to 0xFF before the request goes out, so it is reset even when the send
// fails.
bool ClearPageBuffer(DeviceSession& session) {
    session.pageMirror.fill(0xFF);
    std::array<uint8_t, 1> request = {wire::kClearPageBuffer};
    return Send(session, request);
}

bool LoadPageBuffer(DeviceSession& session, uint16_t offset, uint8_t count, const uint8_t* data) {
    // Both limits are enforced. For example, offset 1000 with count 30 ends at 1030 and is refused
    // for the 1 KB page, which leaves both mirror and device untouched.
    if (count > wire::kMaxLoadCount || offset + count > wire::kPageSize) return false;
    // The mirror is updated before the send, so it holds the data even if the send fails.
    std::memcpy(session.pageMirror.data() + offset, data, count);

    std::array<uint8_t, wire::kLoadHeader + wire::kMaxLoadCount> request{};
    request[0] = wire::kLoadPageBuffer;
    wire::PutCount16(&request[1], offset);
    request[3] = count;
    std::memcpy(&request[wire::kLoadHeader], data, count);
    const bool sent = Send(session, request, static_cast<uint8_t>(wire::kLoadHeader + count));

    // A delay of zero or less skips the pause.
    const int32_t delay = session.settings.WriteFlashDataDelay;
    if (delay > 0) session.clock.Sleep(static_cast<uint32_t>(delay));
    return sent;
}

bool EraseBlocks(DeviceSession& session, uint32_t address, uint16_t blockCount) {
    auto request = BlockRequest(wire::kEraseBlocks, address, blockCount);
    const bool sent = Send(session, request);
    session.clock.Sleep(kFlashWritePauseMs);
    return sent;
}

bool ProgramPage(DeviceSession& session, uint32_t address, uint16_t length) {
    auto request = BlockRequest(wire::kProgramPage, address, length);
    const bool sent = Send(session, request);
    session.clock.Sleep(kFlashWritePauseMs);
    return sent;
}

bool FinishFlash(DeviceSession& session) {
    std::array<uint8_t, 1> request = {wire::kFinishFlash};
    return Send(session, request);
}

PageBufferSum PageBufferChecksum(DeviceSession& session) {
    std::array<uint8_t, 1> request = {wire::kPageBufferChecksum};
    const bool sent = Send(session, request);
    std::array<uint8_t, wire::kChecksumAnswerSize> answer{};
    const bool fetched = Fetch(session, answer);
    // The sum is taken from answer bytes 1 and 2 even when a transfer failed, so it means
    // something only when the flag is set.
    return {wire::GetCount16(&answer[1]), sent && fetched};
}

bool ReadFlash(DeviceSession& session, uint32_t address, uint8_t count, uint8_t* destination) {
    if (count > wire::kMaxReadCount) return false;
    const auto length = static_cast<uint8_t>(wire::kAddressedHeader + count);
    std::array<uint8_t, wire::kAddressedHeader + wire::kMaxReadCount> request{};
    request[0] = wire::kReadFlash;
    wire::PutAddress24(&request[1], address);
    request[4] = count;
    std::array<uint8_t, wire::kAddressedHeader + wire::kMaxReadCount> answer{};
    // An answer for another request is retried as a failed transfer is: where
    // the flash repeats itself, a stale one would pass any comparison.
    for (int exchange = 0; exchange < kTransportAttempts; ++exchange) {
        // Only a mismatched answer is retried. A failed send or fetch leaves the loop at once,
        // copying whatever the answer holds and returning false. When every attempt gets a
        // mismatched answer, nothing is copied and the result is false.
        if (exchange > 0) session.clock.Sleep(kTransportRetryPauseMs);
        const bool sent = Send(session, request, length);
        const bool fetched = Fetch(session, answer, length);
        const bool lastExchange = exchange == kTransportAttempts - 1;
        if (sent && fetched && !AnswerIsForRequest(session, request.data(), answer.data(), lastExchange)) continue;
        std::memcpy(destination, &answer[wire::kAddressedHeader], count);
        return sent && fetched;
    }
    return false;
}

}  // namespace nuv
