/*
 * Maps the probed device kind and chip class to the update's target flags, and derives the flash
 * range from the image size. Each flag is computed on its own from the same family bits. FF89 is
 * the only family whose flags change with the chip class.
 */
#include "procedures/firmware_target.h"

#include <algorithm>

#include "image/image_layout.h"
#include "wire/wire_format.h"

namespace nuv {

namespace {

constexpr int32_t kHeadOfFF89Class0 = 256;
constexpr int32_t kHeadOfWholeImageOem = 1024;

}  // namespace

FirmwareTarget FirmwareTargetOf(const DeviceKind& kind, ChipClass chipClass) {
    const bool ff89 = kind.FamilyFF89;
    const bool ff52 = kind.FamilyFF52;
    const bool defaultFamily = !kind.FamilyFF85 && !ff89 && !ff52;
    FirmwareTarget target;
    // FF89 with any nonzero class, FF52, and the DD variant in any family are written whole; FF89
    // class 0 keeps the boot region.
    target.wholeImage = (ff89 && chipClass != 0) || ff52 || kind.VariantDD;
    target.readsVersionField = !ff89;
    // At most one of the two assignments applies. The first needs class 0 and the second a nonzero
    // class or FF52; other families keep 0 and read no OEM head.
    if (ff89 && chipClass == 0) target.oemHeadLength = kHeadOfFF89Class0;
    if ((ff89 && chipClass != 0) || ff52) target.oemHeadLength = kHeadOfWholeImageOem;
    target.oldVersionInVersionField = kind.VariantDD;
    target.showsPreloadVersion = !kind.VariantDD;
    target.clockAtFF89Offset = ff89 || ff52;
    // True for FF85 with or without DD, and for the default family only without DD; FF89 and FF52
    // never check.
    target.checksCompatibility = (defaultFamily && !kind.VariantDD) || kind.FamilyFF85;
    return target;
}

bool ChipClassDecidesTarget(const DeviceKind& kind) { return kind.FamilyFF89; }

std::optional<FirmwareRange> FirmwareRangeOf(int64_t imageSize, bool wholeImage) {
    FirmwareRange range;
    range.imageLength = static_cast<int32_t>(std::clamp<int64_t>(imageSize, 0, kFirmwareWriteLimit));
    range.start = wholeImage ? 0 : static_cast<uint32_t>(kBootRegionSize);
    const int32_t pages = (range.imageLength + wire::kPageSize - 1) / wire::kPageSize;
    range.blocks = pages - static_cast<int32_t>(range.start / wire::kPageSize);
    if (range.blocks <= 0 || range.length() <= 0) return std::nullopt;
    return range;
}

}  // namespace nuv
