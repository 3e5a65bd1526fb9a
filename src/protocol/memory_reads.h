// Byte-wise reads of device memory: the ReadMemory request and the read
// operations built on it, with their tries.
#pragma once

#include <cstdint>

#include "platform/hid_services.h"

namespace nuv {

struct DeviceSession;

constexpr int kReadTries = 101;

// One ReadMemory exchange: sends the request (opcode chosen from the address),
// fetches the header and count bytes and, when the answer repeats address and
// count, copies the count bytes read to destination. A count above what one
// report holds (58) is refused without traffic. True when the bytes were copied.
[[nodiscard]] bool ReadMemory(DeviceSession& session, DeviceHandle handle, uint8_t reportId, uint32_t address,
                uint8_t count, uint8_t* destination);

// One byte through the application firmware (fixed report ID), up to 101 tries.
[[nodiscard]] bool ReadParameterByte(DeviceSession& session, uint32_t address, uint8_t* destination);

// length bytes through the application firmware (REPORTID) in 10-byte
// chunks; 101 failed tries in all end the block. The opcode follows the
// starting address for the whole block.
[[nodiscard]] bool ReadMemoryBlock(DeviceSession& session, uint32_t address, uint8_t length, uint8_t* destination);

// How a read with one try per chunk ended.
enum class MemoryRead : uint8_t {
    Read,             // every chunk came back
    TransferFailed,   // a transfer failed all its attempts: the device went away, or is going
    AnswerRefused,    // an answer did not repeat its request: another request's, or garbled
};

// The block as ReadMemoryBlock reads it, with one try per chunk: the first
// chunk that fails ends it, in about a second where a device pulled off
// would cost 101 tries.
[[nodiscard]] MemoryRead ReadMemoryBlockOnce(DeviceSession& session, uint32_t address, uint8_t length,
                                             uint8_t* destination);

// Three identification bytes in flash mode (flash report ID, slot 0), up to 101 tries.
[[nodiscard]] bool ReadIdentification(DeviceSession& session, uint32_t address, uint8_t* destination);

}  // namespace nuv
