// Bounded reads of image fields. Every read works on any byte view (the
// image, a working copy, bytes read from the device); a byte outside the
// view reads as 0, so a field beyond a short image is 0 or an empty text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace nuv {

// Version texts are copied into a zero-filled buffer two bytes longer than
// the longest field, so a text always ends at a zero byte.
constexpr size_t kVersionBufferSize = 34;
using VersionBuffer = std::array<uint8_t, kVersionBufferSize>;

uint8_t ByteAt(std::span<const uint8_t> bytes, int64_t offset);
uint16_t LittleEndian16At(std::span<const uint8_t> bytes, int64_t offset);

// The bytes of a text field as the procedures hold them: `length` bytes
// (at most 32) from `offset`, the missing ones 0, the rest of the buffer 0.
VersionBuffer ReadTextField(std::span<const uint8_t> bytes, int64_t offset, size_t length);
// The text of a buffer: up to its first zero byte.
std::string TextOf(const VersionBuffer& buffer);
std::string TextAt(std::span<const uint8_t> bytes, int64_t offset, size_t length);

// "On", "Off" or "Unknown" from the vector-map marker.
std::string_view VectorMapState(std::span<const uint8_t> image);
// The clock byte (at kClockByteOffset or kEarlyClockByteOffset, as the family keeps it).
bool UsesInternalClock(uint8_t clockByte);

VersionBuffer PreloadVersionField(std::span<const uint8_t> bytes);  // 16 bytes at 0x50
VersionBuffer VersionField(std::span<const uint8_t> bytes);         // 16 bytes at 0x90
VersionBuffer OemVersionField(std::span<const uint8_t> bytes);      // 32 bytes at 0x3100

// Which field carries the firmware version of a family's images.
enum class FirmwareVersionField {
    Version,      // the 16-byte version field
    OemVersion,   // the 32-byte OEM version field
};
VersionBuffer FirmwareVersionOf(std::span<const uint8_t> bytes, FirmwareVersionField field);

// Copies the first 16 bytes of `version` into the version copy slot of an
// image copy when the whole slot lies inside it; a shorter copy is left
// untouched, since nothing beyond its end is programmed. Returns whether it wrote.
bool FillVersionCopySlot(std::span<uint8_t> imageCopy, const VersionBuffer& version);

}  // namespace nuv
