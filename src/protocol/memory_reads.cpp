#include "protocol/memory_reads.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "app/program.h"
#include "device/feature_transport.h"
#include "protocol/request_route.h"
#include "wire/wire_format.h"

namespace nuv {

namespace {

constexpr uint8_t kHeaderLength = wire::kAddressedHeader;
constexpr uint8_t kBlockChunk = 10;

// One try with a given opcode; the answer must repeat address and count.
bool ReadMemoryTry(Program& program, DeviceHandle handle, uint8_t reportId, uint8_t opcode,
                   uint32_t address, uint8_t count, uint8_t* destination) {
    if (count > wire::kMaxReadCount) return false;
    std::array<uint8_t, kHeaderLength> request{};
    request[0] = opcode;
    wire::PutAddress24(&request[1], address);
    request[4] = count;
    if (!FeatureTransport(program, handle, true, reportId, request.data(), kHeaderLength))
        return false;

    std::array<uint8_t, kHeaderLength + wire::kMaxReadCount> answer{};
    const auto answerLength = static_cast<uint8_t>(kHeaderLength + count);
    if (!FeatureTransport(program, handle, false, reportId, answer.data(), answerLength))
        return false;
    if (!std::equal(&request[1], &request[kHeaderLength], &answer[1])) return false;
    std::memcpy(destination, &answer[kHeaderLength], count);
    return true;
}

bool ReadWithTries(Program& program, DeviceHandle handle, uint8_t reportId, uint32_t address,
                   uint8_t count, uint8_t* destination) {
    for (int tries = 0; tries < kReadTries; ++tries)
        if (ReadMemory(program, handle, reportId, address, count, destination)) return true;
    return false;
}

}  // namespace

bool ReadMemory(Program& program, DeviceHandle handle, uint8_t reportId, uint32_t address,
                uint8_t count, uint8_t* destination) {
    return ReadMemoryTry(program, handle, reportId, wire::ReadMemoryOpcode(address), address, count,
                         destination);
}

bool ReadParameterByte(Program& program, uint32_t address, uint8_t* destination) {
    return ReadWithTries(program, ApplicationHandle(program), wire::kFixedReportId, address, 1,
                         destination);
}

bool ReadIdentification(Program& program, uint32_t address, uint8_t* destination) {
    return ReadWithTries(program, FlashHandle(program), wire::kFlashReportId, address,
                         wire::kIdentificationLength, destination);
}

bool ReadMemoryBlock(Program& program, uint32_t address, uint8_t length, uint8_t* destination) {
    const uint8_t opcode = wire::ReadMemoryOpcode(address);
    int failedTries = 0;
    for (uint8_t position = 0; position < length;) {
        const auto chunk = static_cast<uint8_t>(std::min<int>(kBlockChunk, length - position));
        for (;;) {
            const DeviceHandle handle = ApplicationHandle(program);
            if (handle == 0) return false;
            if (ReadMemoryTry(program, handle, program.settings.ReportId, opcode, address, chunk,
                              destination + position))
                break;
            if (++failedTries >= kReadTries) return false;
        }
        address += chunk;
        position = static_cast<uint8_t>(position + chunk);
    }
    return true;
}

}  // namespace nuv
