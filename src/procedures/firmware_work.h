// The working state of one firmware update run: the image copy, the device
// copy and the version texts, and the reading of the device's current state.
#pragma once

#include <vector>

#include "image/image_fields.h"
#include "procedures/firmware_range.h"
#include "procedures/procedure_context.h"
#include "protocol/family_traits.h"

namespace nuv {

struct FirmwareWork {
    FirmwareRange range;
    // The first L image bytes.
    std::vector<uint8_t> imageCopy;
    // Device address a at offset a: L bytes, but never fewer than the 2 KB
    // that the preparation reads, so a short image cannot shorten a read.
    std::vector<uint8_t> deviceCopy;
    VersionBuffer preloadVersion{};
    VersionBuffer newVersion{};
    VersionBuffer oldVersion{};
    VersionBuffer newOemVersion{};
    VersionBuffer oldOemVersion{};
    // The device's first bytes came back; when a request failed all its
    // attempts the device copy holds zeros there, which say nothing of the device.
    bool deviceHeadRead = false;
};

// Copies the image and reads what the device holds now (noting the OEM
// version in the run report, none when its read failed): its OEM version,
// its old version and its first bytes (the vector table, the clock byte and,
// where the family reads the version field, the preload version). The image's version is written
// over the device copy's version field so that it never counts as a difference.
FirmwareWork PrepareFirmwareWork(ProcedureContext& context, const UpdateTraits& update,
                                 const FirmwareRange& range);

}  // namespace nuv
