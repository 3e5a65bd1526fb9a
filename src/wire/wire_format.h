// The wire format of the sensor hub: the feature reports the host sends and
// the firmware answers, the shape of its interfaces' usage pairs, and the
// fixed addresses it is asked about. Named once, for the host and the simulator.
// No dependencies beyond the standard library.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace nuv::wire {

// --- Reports ------------------------------------------------------------

// Every transfer is one feature report; byte 0 is the report ID, the rest the payload.
constexpr int kFeatureReportSize = 64;
constexpr int kPayloadSize = kFeatureReportSize - 1;

// Report IDs. Flash-mode requests all travel on 0. The application firmware
// answers on the configured REPORTID; some requests always use the fixed ID,
// which is also REPORTID's default and its fallback after a silent handshake.
constexpr uint8_t kFlashReportId = 0;
constexpr uint8_t kFixedReportId = 0x5A;

// --- Opcodes: byte 0 of every request payload ---------------------------

// Answered by the application firmware.
constexpr uint8_t kParameterControl = 0x02;
constexpr uint8_t kReadMemory = 0x05;
constexpr uint8_t kWriteMemory = 0x06;
constexpr uint8_t kReadMemoryHigh = 0x07;    // the same for addresses 0xF0xxxx
constexpr uint8_t kWriteMemoryHigh = 0x08;
constexpr uint8_t kEnterFlashMode = 0x09;

// Answered in flash mode.
constexpr uint8_t kClearPageBuffer = 0xC0;
constexpr uint8_t kLoadPageBuffer = 0xC1;
constexpr uint8_t kEraseBlocks = 0xC2;
constexpr uint8_t kProgramPage = 0xC3;
constexpr uint8_t kFinishFlash = 0xC4;
constexpr uint8_t kPageBufferChecksum = 0xD0;
constexpr uint8_t kReadFlash = 0xD1;

// A request's name in records that people read; null for a byte that opens no request.
constexpr const char* OpcodeName(uint8_t opcode) {
    switch (opcode) {
        case kParameterControl: return "parameter control";
        case kReadMemory: return "read memory";
        case kWriteMemory: return "write memory";
        case kReadMemoryHigh: return "read high memory";
        case kWriteMemoryHigh: return "write high memory";
        case kEnterFlashMode: return "enter flash mode";
        case kClearPageBuffer: return "clear page buffer";
        case kLoadPageBuffer: return "load page buffer";
        case kEraseBlocks: return "erase blocks";
        case kProgramPage: return "program page";
        case kFinishFlash: return "finish flash";
        case kPageBufferChecksum: return "page buffer checksum";
        case kReadFlash: return "read flash";
        default: return nullptr;
    }
}

// ParameterControl selectors (payload byte 1).
constexpr uint8_t kReportParameterArea = 0;
constexpr uint8_t kSaveParameterBuffer = 1;

// Memory in the 0xF0xxxx range takes the second opcode of each pair.
constexpr bool IsHighRange(uint32_t address) { return ((address >> 16) & 0xFF) == 0xF0; }
constexpr uint8_t ReadMemoryOpcode(uint32_t address) {
    return IsHighRange(address) ? kReadMemoryHigh : kReadMemory;
}
constexpr uint8_t WriteMemoryOpcode(uint32_t address) {
    return IsHighRange(address) ? kWriteMemoryHigh : kWriteMemory;
}

// --- Layouts ------------------------------------------------------------

// Opcode, 24-bit address, count: ReadMemory, WriteMemory, ReadFlash and
// their answers, whose header repeats the request's.
constexpr int kAddressedHeader = 5;
// Opcode, 16-bit page-buffer offset, count: LoadPageBuffer.
constexpr int kLoadHeader = 4;
// Opcode, 24-bit address, 16-bit count: EraseBlocks and ProgramPage.
constexpr int kBlockRequestSize = 6;
// Opcode, selector, 24-bit flash address, 24-bit buffer address, length.
constexpr int kParameterAnswerSize = 9;
constexpr int kParameterFlashAddressAt = 2;
constexpr int kParameterBufferAddressAt = 5;
constexpr int kParameterLengthAt = 8;
// Opcode, 16-bit sum of the page buffer.
constexpr int kChecksumAnswerSize = 3;

// What one report carries at most.
constexpr int kMaxLoadCount = kPayloadSize - kLoadHeader;        // 59
constexpr int kMaxReadCount = kPayloadSize - kAddressedHeader;   // 58, memory and flash reads

// The device's page buffer: one flash page, one erase block.
constexpr int kPageSize = 1024;

// Three identification bytes in device memory.
constexpr uint32_t kIdentificationAddress = 0xF02000;
constexpr int kIdentificationLength = 3;

// What the application firmware echoes to prove it is listening.
constexpr std::array<uint8_t, 15> kHandshakeString = {'V', 'a', 'n', 'd', 'r', 'e', 'l', ' ',
                                                      'C', 'o', ' ', 'L', 't', 'd', 0};

// Addresses travel as three bytes, counts as two, low byte first.
constexpr void PutAddress24(uint8_t* bytes, uint32_t address) {
    bytes[0] = static_cast<uint8_t>(address);
    bytes[1] = static_cast<uint8_t>(address >> 8);
    bytes[2] = static_cast<uint8_t>(address >> 16);
}
constexpr uint32_t GetAddress24(const uint8_t* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16;
}
constexpr void PutCount16(uint8_t* bytes, uint16_t count) {
    bytes[0] = static_cast<uint8_t>(count);
    bytes[1] = static_cast<uint8_t>(count >> 8);
}
constexpr uint16_t GetCount16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// --- Interfaces ---------------------------------------------------------

// The top-level usage page and usage of a HID interface.
struct UsagePair {
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    bool operator==(const UsagePair&) const = default;
};

// The device families. Which interfaces each one shows is the host's family
// table and the simulated hub's own counterpart say.
enum class Family { Default, FF85, FF89, FF52 };
constexpr std::size_t kFamilyCount = 4;

}  // namespace nuv::wire
