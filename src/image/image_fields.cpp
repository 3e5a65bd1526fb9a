/*
 * Reads bytes, 16-bit values and text fields from any byte view without reading past it. Every
 * access goes through ByteAt, which gives 0 for an offset outside the view. Text fields are copied
 * into a fixed VersionBuffer and become strings up to their first zero. The firmware version comes
 * from the version field or the OEM field, as the caller chooses. FillVersionCopySlot writes a
 * version back into a working copy.
 */
#include "image/image_fields.h"

#include <algorithm>

#include "image/image_layout.h"

namespace nuv {

namespace {

// 32 bytes at most, so at least the last two of the 34 buffer bytes stay 0. A request for 40 bytes
// copies 32.
constexpr size_t kLongestText = kVersionBufferSize - 2;

bool Inside(std::span<const uint8_t> bytes, int64_t offset) {
    // Negative offsets are refused before the unsigned cast, which would otherwise wrap them to
    // huge values.
    return offset >= 0 && static_cast<uint64_t>(offset) < bytes.size();
}

}  // namespace

uint8_t ByteAt(std::span<const uint8_t> bytes, int64_t offset) {
    return Inside(bytes, offset) ? bytes[static_cast<size_t>(offset)] : 0;
}

uint16_t LittleEndian16At(std::span<const uint8_t> bytes, int64_t offset) {
    // The low byte comes first: bytes 0x34 0x12 read as 0x1234. If only the first byte lies inside
    // the view, the high byte reads as 0.
    return static_cast<uint16_t>(ByteAt(bytes, offset) | ByteAt(bytes, offset + 1) << 8);
}

VersionBuffer ReadTextField(std::span<const uint8_t> bytes, int64_t offset, size_t length) {
    VersionBuffer buffer{};
    const size_t count = std::min(length, kLongestText);
    for (size_t i = 0; i < count; ++i) buffer[i] = ByteAt(bytes, offset + static_cast<int64_t>(i));
    return buffer;
}

std::string TextOf(const VersionBuffer& buffer) {
    // The buffer always holds a zero at index 32 or earlier, so the search always stops inside it.
    // A zero inside the field ends the text early.
    const auto end = std::find(buffer.begin(), buffer.end(), uint8_t{0});
    return std::string(buffer.begin(), end);
}

std::string TextAt(std::span<const uint8_t> bytes, int64_t offset, size_t length) {
    return TextOf(ReadTextField(bytes, offset, length));
}

std::string_view VectorMapState(std::span<const uint8_t> image) {
    // Any other marker value gives "Unknown". So does a view too short to hold the marker, since
    // its byte reads as 0.
    switch (ByteAt(image, kVectorMapMarkerOffset)) {
        case kVectorMapOn: return "On";
        case kVectorMapOff: return "Off";
        default: return "Unknown";
    }
}

// Only bit 4 is tested: 0x17 gives true and 0x07 gives false.
bool UsesInternalClock(uint8_t clockByte) { return (clockByte & kInternalClockBit) != 0; }

VersionBuffer PreloadVersionField(std::span<const uint8_t> bytes) {
    return ReadTextField(bytes, kPreloadVersionOffset, kVersionLength);
}

VersionBuffer VersionField(std::span<const uint8_t> bytes) {
    return ReadTextField(bytes, kVersionOffset, kVersionLength);
}

VersionBuffer OemVersionField(std::span<const uint8_t> bytes) {
    return ReadTextField(bytes, kOemVersionOffset, kOemVersionLength);
}

VersionBuffer FirmwareVersionOf(std::span<const uint8_t> bytes, FirmwareVersionField field) {
    // Any value other than OemVersion reads the 16-byte version field.
    return field == FirmwareVersionField::OemVersion ? OemVersionField(bytes) : VersionField(bytes);
}

bool FillVersionCopySlot(std::span<uint8_t> imageCopy, const VersionBuffer& version) {
    // The slot ends at 0x1F7F0, so the copy must hold at least 129008 bytes.
    if (imageCopy.size() < static_cast<uint64_t>(kVersionCopySlotOffset) + kVersionLength) return false;
    // Only the first 16 buffer bytes are copied. A longer OEM text is cut to 16 bytes with no
    // closing zero.
    std::copy_n(version.begin(), kVersionLength, imageCopy.begin() + kVersionCopySlotOffset);
    return true;
}

}  // namespace nuv
