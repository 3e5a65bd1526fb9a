#include "procedures/firmware_work.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "image/image_layout.h"
#include "procedures/flash_steps.h"

namespace nuv {

namespace {

// length bytes read from the device at address, as a zero-terminated text
// buffer; none when the read failed, never what a failed read left behind.
std::optional<VersionBuffer> ReadDeviceText(ProcedureContext& context, uint32_t address, size_t length) {
    std::vector<uint8_t> bytes(length);
    if (!ReadRange(context, address, bytes)) return std::nullopt;
    return ReadTextField(bytes, 0, length);
}

// The run report's version before the update: none when the read failed,
// which an empty text would pass off as an erased device's.
void NoteVersionBefore(ProcedureContext& context, const std::optional<VersionBuffer>& version) {
    std::optional<std::string>& before = context.frame.report.device.versionBefore;
    before.reset();
    if (version) before = TextOf(*version);
}

// The device's first `length` bytes into the device copy.
void ReadDeviceHead(ProcedureContext& context, FirmwareWork& work, int32_t length) {
    work.deviceHeadRead = ReadRange(context, 0, std::span<uint8_t>(work.deviceCopy).first(static_cast<size_t>(length)));
}

void PutVersion(FirmwareWork& work, int64_t offset, const VersionBuffer& version) {
    std::copy_n(version.begin(), kVersionLength, work.deviceCopy.begin() + offset);
}

// The 16-byte version field and the first 2 KB.
void ReadVersionFieldState(ProcedureContext& context, const UpdateTraits& update, FirmwareWork& work) {
    work.newVersion = VersionField(work.imageCopy);
    const int64_t oldAt = update.oldVersionInVersionField ? kVersionOffset : kVersionCopySlotOffset;
    work.oldVersion = ReadDeviceText(context, static_cast<uint32_t>(oldAt), kVersionLength).value_or(VersionBuffer{});
    ReadDeviceHead(context, work, kDeviceHeadLength);
    work.preloadVersion = VersionField(work.deviceCopy);
    PutVersion(work, kVersionOffset, work.newVersion);
}

// The 32-byte OEM field and the family's number of first bytes; the preload
// version is the image's.
void ReadOemFieldState(ProcedureContext& context, const UpdateTraits& update, FirmwareWork& work) {
    work.newVersion = OemVersionField(work.imageCopy);
    work.oldVersion =
        ReadDeviceText(context, static_cast<uint32_t>(kOemVersionOffset), kOemVersionLength).value_or(VersionBuffer{});
    ReadDeviceHead(context, work, update.oemHeadLength);
    work.preloadVersion = PreloadVersionField(work.imageCopy);
    PutVersion(work, kPreloadVersionOffset, work.newVersion);
}

}  // namespace

FirmwareWork PrepareFirmwareWork(ProcedureContext& context, const UpdateTraits& update,
                                 const FirmwareRange& range) {
    FirmwareWork work;
    work.range = range;
    const auto length = static_cast<size_t>(range.imageLength);
    work.imageCopy.assign(context.image.bytes.begin(), context.image.bytes.begin() + static_cast<long>(length));
    work.deviceCopy.assign(std::max<size_t>(length, kDeviceHeadLength), 0);

    work.newOemVersion = OemVersionField(work.imageCopy);
    const std::optional<VersionBuffer> oldOemVersion =
        ReadDeviceText(context, static_cast<uint32_t>(kOemVersionOffset), kOemVersionLength);
    NoteVersionBefore(context, oldOemVersion);
    work.oldOemVersion = oldOemVersion.value_or(VersionBuffer{});
    if (update.readsVersionField) ReadVersionFieldState(context, update, work);
    if (update.oemHeadLength > 0) ReadOemFieldState(context, update, work);
    return work;
}

}  // namespace nuv
