/*
 * Reads device memory over feature reports. ReadMemoryTry sends an opcode, a 24-bit address and a
 * count, then fetches the header plus count bytes, and accepts the answer only when it repeats the
 * address and count. ReadMemory is one such try, and ReadWithTries repeats it on one handle and
 * report ID for parameter bytes and identification bytes. ReadBlock splits longer reads into
 * 10-byte chunks. It looks up the application handle again before each try, and all chunks share
 * one budget of failed tries.
 */
#include "protocol/memory_reads.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "device/device_session.h"
#include "device/feature_transport.h"
#include "protocol/request_route.h"
#include "wire/wire_format.h"

namespace nuv {

namespace {

constexpr uint8_t kHeaderLength = wire::kAddressedHeader;
constexpr uint8_t kBlockChunk = 10;

// One try with a given opcode; the answer must repeat address and count.
MemoryRead ReadMemoryTry(DeviceSession& session, DeviceHandle handle, uint8_t reportId, uint8_t opcode,
                         uint32_t address, uint8_t count, uint8_t* destination) {
    if (count > wire::kMaxReadCount) return MemoryRead::AnswerRefused;   // no report holds it: nothing sent
    std::array<uint8_t, kHeaderLength> request{};
    request[0] = opcode;
    wire::PutAddress24(&request[1], address);
    request[4] = count;
    if (!FeatureTransport(session, handle, true, reportId, request.data(), kHeaderLength))
        return MemoryRead::TransferFailed;

    // Sized for the largest count the check above lets through, though only kHeaderLength + count
    // bytes are fetched into it.
    std::array<uint8_t, kHeaderLength + wire::kMaxReadCount> answer{};
    const auto answerLength = static_cast<uint8_t>(kHeaderLength + count);
    if (!FeatureTransport(session, handle, false, reportId, answer.data(), answerLength))
        return MemoryRead::TransferFailed;
    // Skips the opcode byte, so only the address and count must come back. On a mismatch,
    // destination is left untouched.
    if (!std::equal(request.begin() + 1, request.end(), answer.begin() + 1)) {
        ++session.report.refusedAnswers;
        return MemoryRead::AnswerRefused;
    }
    // The data starts right after the repeated header.
    std::memcpy(destination, &answer[kHeaderLength], count);
    return MemoryRead::Read;
}

// The block in 10-byte chunks with one opcode, chosen by the starting
// address; `tries` failed tries in all end it, with how the last one failed.
MemoryRead ReadBlock(DeviceSession& session, uint32_t address, uint8_t length, uint8_t* destination, int tries) {
    // Picked once from the block's starting address and kept for every chunk, whatever the later
    // chunk addresses are.
    const uint8_t opcode = wire::ReadMemoryOpcode(address);
    // Counts failures over the whole block, not per chunk. With tries = 101, 60 failures on the
    // first chunk leave 41 for all the remaining chunks together.
    int failedTries = 0;
    for (uint8_t position = 0; position < length;) {
        const auto chunk = static_cast<uint8_t>(std::min<int>(kBlockChunk, length - position));
        for (;;) {
            // Looked up on every try, so an emptied or out-of-range slot ends the block at once as
            // TransferFailed without using up a try.
            const DeviceHandle handle = ApplicationHandle(session);
            if (handle == 0) return MemoryRead::TransferFailed;
            const MemoryRead read = ReadMemoryTry(session, handle, session.runtime.ReportId, opcode, address, chunk,
                                                  destination + position);
            if (read == MemoryRead::Read) break;
            // Returns how this last try failed. Chunks already read stay in destination.
            if (++failedTries >= tries) return read;
        }
        address += chunk;
        // Cannot wrap, since position + chunk never exceeds length, which is at most 255.
        position = static_cast<uint8_t>(position + chunk);
    }
    return MemoryRead::Read;
}

bool ReadWithTries(DeviceSession& session, DeviceHandle handle, uint8_t reportId, uint32_t address,
                   uint8_t count, uint8_t* destination) {
    // Every try reuses the same handle; unlike ReadBlock, it is not looked up again between tries.
    for (int tries = 0; tries < kReadTries; ++tries)
        if (ReadMemory(session, handle, reportId, address, count, destination)) return true;
    return false;
}

}  // namespace

bool ReadMemory(DeviceSession& session, DeviceHandle handle, uint8_t reportId, uint32_t address,
                uint8_t count, uint8_t* destination) {
    return ReadMemoryTry(session, handle, reportId, wire::ReadMemoryOpcode(address), address, count,
                         destination) == MemoryRead::Read;
}

bool ReadParameterByte(DeviceSession& session, uint32_t address, uint8_t* destination) {
    // Uses the fixed report ID whatever the session's ReportId is, and reads 1 byte per try.
    return ReadWithTries(session, ApplicationHandle(session), wire::kFixedReportId, address, 1,
                         destination);
}

bool ReadIdentification(DeviceSession& session, uint32_t address, uint8_t* destination) {
    return ReadWithTries(session, FlashHandle(session), wire::kFlashReportId, address,
                         wire::kIdentificationLength, destination);
}

bool ReadMemoryBlock(DeviceSession& session, uint32_t address, uint8_t length, uint8_t* destination) {
    return ReadBlock(session, address, length, destination, kReadTries) == MemoryRead::Read;
}

MemoryRead ReadMemoryBlockOnce(DeviceSession& session, uint32_t address, uint8_t length, uint8_t* destination) {
    // With a budget of 1, the first chunk that fails returns its reason.
    return ReadBlock(session, address, length, destination, 1);
}

}  // namespace nuv
