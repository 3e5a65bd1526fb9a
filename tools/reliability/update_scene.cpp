/*
 * Builds reproducible update scenes from a seed: an update image, the device's flash before the
 * run, and the flash expected after a verified update. FactsOf is the per-family table every
 * builder consults. MakeImage fills random bytes, then takes shared boot code, filled areas and
 * version text, and seals the checksum last; MakeOldFlash gives the older flash; FlashAfterUpdate
 * copies the image's update range, plus the version copy slot where the family has one. MakeScene
 * chains these and writes the family's simulated-device and config keys; SceneOnDevice,
 * MakeImageSharingBoot, MakeParameterScene and MakeLoadCodeScene derive variants from the same
 * pieces.
 */
#include "reliability/update_scene.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include "image/checksum_rules.h"
#include "image/image_layout.h"

namespace nuv::reliability {

namespace {

constexpr uint32_t kFlashSize = 0x20000;
constexpr uint32_t kBoot = static_cast<uint32_t>(kBootRegionSize);

// A null identification or flashUsage means MakeScene writes no such key; simFamily is the FAMILY
// value of the simulated device.
struct FamilyFacts {
    const char* name;
    const char* simFamily;
    int64_t imageSize;
    bool wholeImage;           // written from address 0, boot region included
    bool versionCopySlot;      // the update puts the version into 0x1F7E0 (and checks the boot region)
    uint16_t productId;        // also decides whether the start-up probes the families
    const char* identification;
    const char* flashUsage;
};

FamilyFacts FactsOf(DeviceFamily family) {
    switch (family) {
        case DeviceFamily::Default: return {"default", "DEFAULT", 129024, false, true, 0x5150, nullptr, nullptr};
        case DeviceFamily::DdVariant: return {"DD variant", "DEFAULT", 129024, true, false, 0x5150, nullptr, "0xDD"};
        case DeviceFamily::FF85: return {"FF85", "FF85", 129024, false, true, 0x7085, nullptr, nullptr};
        case DeviceFamily::FF89Class0:
            return {"FF89 class 0", "FF89", 122880, false, false, 0x7089, "0x89,0x12,0x02", nullptr};
        case DeviceFamily::FF89Class1:
            return {"FF89 class 1", "FF89", 57344, true, false, 0x7089, "0x89,0x12,0x03", nullptr};
        case DeviceFamily::FF52: return {"FF52", "FF52", 129024, true, false, 0x7052, nullptr, nullptr};
    }
    // Reached only for a value outside the enumerators.
    return FactsOf(DeviceFamily::Default);
}

// The same seed gives the same bytes; each byte is the low 8 bits of one 32-bit draw.
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    return bytes;
}

// The field is zeroed first, so a shorter text is zero-padded and a longer one is cut to the
// field's length.
void PutText(std::vector<uint8_t>& bytes, int64_t offset, size_t length, const std::string& text) {
    std::fill_n(bytes.begin() + offset, length, uint8_t{0});
    std::memcpy(bytes.data() + offset, text.data(), std::min(text.size(), length));
}

// The stored checksum (big-endian) that makes the row's sum come out 0.
void Seal(std::vector<uint8_t>& image, const ChecksumRow& row) {
    // Both checksum bytes are cleared before summing so the old stored value does not enter the
    // sum.
    image[static_cast<size_t>(row.highPos)] = 0;
    image[static_cast<size_t>(row.lowPos)] = 0;
    const uint16_t sum = ImageChecksum(image, row);
    // When the stored value is not the sum itself it is its two's complement: sum 0x1234 stores
    // 0xEDCC, and sum 0 stores 0 because 0x10000 truncates to 0.
    const auto stored = static_cast<uint16_t>(row.storedIsSum ? sum : 0x10000 - sum);
    image[static_cast<size_t>(row.highPos)] = static_cast<uint8_t>(stored >> 8);
    image[static_cast<size_t>(row.lowPos)] = static_cast<uint8_t>(stored);
}

// A zero-filled table at 0x8000 and an 0xFF-filled stretch ending 4 KB before the image's end.
std::vector<FlashRange> FilledAreasOf(const FamilyFacts& facts) {
    const auto size = static_cast<uint32_t>(facts.imageSize);
    // For 129024 bytes (0x1F800) the areas are [0x8000, 0x9000) and [0x1C800, 0x1E800).
    return {{0x8000, 0x9000}, {size - 0x3000, size - 0x1000}};
}

// boot: the first 8 KB to take over (another board's image shares its boot code), or empty.
std::vector<uint8_t> MakeImage(DeviceFamily family, const FamilyFacts& facts, uint32_t seed,
                               const std::vector<FlashRange>& filled, const std::string& version,
                               const std::vector<uint8_t>& boot = {}) {
    std::vector<uint8_t> image = RandomBytes(static_cast<size_t>(facts.imageSize), seed);
    // A boot shorter than kBoot is ignored and the random bytes stay.
    if (boot.size() >= kBoot) std::copy_n(boot.begin(), kBoot, image.begin());
    for (size_t i = 0; i < filled.size(); ++i)
        std::fill(image.begin() + filled[i].start, image.begin() + filled[i].end, i == 0 ? 0x00 : 0xFF);
    // Version text goes in after the filling and before sealing, so the checksum covers it.
    PutText(image, kVersionOffset, kVersionLength, version);
    PutText(image, kOemVersionOffset, kOemVersionLength, version);
    const bool fixedPosition = IsFixedPositionSize(facts.imageSize);
    const int32_t chipClass = family == DeviceFamily::FF89Class1 ? 1 : 0;
    // Chip class 1 is passed only for FF89 class 1; when no row applies the image is left
    // unsealed.
    const auto row = fixedPosition ? ChecksumRow4(facts.imageSize, chipClass) : ChecksumRow1(facts.imageSize);
    if (row) Seal(image, *row);
    return image;
}

// An older firmware in the application area, the device's own bytes above
// it, and a boot region that matches the image's where the update keeps it.
std::vector<uint8_t> MakeOldFlash(const FamilyFacts& facts, const std::vector<uint8_t>& image, uint32_t changeEnd,
                                  uint32_t seed) {
    // The xor keeps the flash's bytes apart from an image drawn from the same seed.
    std::vector<uint8_t> flash = RandomBytes(kFlashSize, seed ^ 0x5A5A5A5Au);
    // Families that keep the boot region get the image's boot code so the two match; whole-image
    // families keep random boot bytes that the update overwrites.
    if (!facts.wholeImage) std::copy_n(image.begin(), kBoot, flash.begin());
    PutText(flash, kOemVersionOffset, kOemVersionLength, kSceneDeviceVersion);
    // The old version goes into the copy slot only when the change range reaches past the slot's
    // last byte.
    if (changeEnd > kVersionCopySlotLast) PutText(flash, kVersionCopySlotOffset, kVersionLength, kSceneDeviceVersion);
    return flash;
}

}  // namespace

const char* FamilyName(DeviceFamily family) { return FactsOf(family).name; }

FlashRange UpdateRangeOf(DeviceFamily family) {
    const FamilyFacts facts = FactsOf(family);
    // The default family gives [kBoot, 129024); whole-image families start at 0.
    return {facts.wholeImage ? 0 : kBoot, static_cast<uint32_t>(facts.imageSize)};
}

UpdateScene MakeScene(DeviceFamily family, uint32_t seed, ImageShape shape, const std::string& version) {
    const FamilyFacts facts = FactsOf(family);
    UpdateScene scene;
    scene.family = family;
    // The Random shape leaves filledAreas empty, so MakeImage fills nothing.
    if (shape == ImageShape::WithFilledAreas) scene.filledAreas = FilledAreasOf(facts);
    scene.image = MakeImage(family, facts, seed, scene.filledAreas, version);
    const FlashRange range = UpdateRangeOf(family);
    scene.changeStart = range.start;
    scene.changeEnd = range.end;
    // The old flash is made from the sealed image, so its boot region matches the bytes the image
    // actually carries.
    scene.flashBefore = MakeOldFlash(facts, scene.image, scene.changeEnd, seed);
    scene.flashAfter = FlashAfterUpdate(family, scene.flashBefore, scene.image);

    scene.device.Set("DEVICE1", "FAMILY", facts.simFamily);
    // The default product id writes no PID or HWID keys; FF85, for example, gets PID 7085 in four
    // uppercase hex digits in HWID.
    if (facts.productId != 0x5150) {
        scene.device.Set("DEVICE1", "PID", Hex(facts.productId));
        char hwid[40];
        std::snprintf(hwid, sizeof hwid, "USB\\VID_1EE9&PID_%04X", unsigned{facts.productId});
        scene.config.Set("MAIN", "HWID", hwid);
    }
    if (facts.identification) scene.device.Set("DEVICE1", "IDENTIFICATION", facts.identification);
    if (facts.flashUsage) scene.device.Set("DEVICE1", "FLASHUSAGE", facts.flashUsage);
    return scene;
}

std::vector<uint8_t> FlashAfterUpdate(DeviceFamily family, const std::vector<uint8_t>& flash,
                                      const std::vector<uint8_t>& image) {
    const FamilyFacts facts = FactsOf(family);
    const FlashRange range = UpdateRangeOf(family);
    std::vector<uint8_t> after = flash;
    // The image must reach range.end and the flash must be at least as long.
    std::copy(image.begin() + range.start, image.begin() + range.end, after.begin() + range.start);
    if (facts.versionCopySlot)
        std::copy_n(image.begin() + kVersionOffset, kVersionLength, after.begin() + kVersionCopySlotOffset);
    return after;
}

std::vector<uint8_t> MakeImageSharingBoot(const UpdateScene& scene, uint32_t seed, const std::string& version) {
    const FamilyFacts facts = FactsOf(scene.family);
    // Passing the scene's image as boot copies its first kBoot bytes; the new seed changes the
    // rest, and sealing runs after the copy so the checksum covers the shared boot.
    return MakeImage(scene.family, facts, seed, scene.filledAreas, version, scene.image);
}

UpdateScene SceneOnDevice(const UpdateScene& scene, std::vector<uint8_t> image, std::vector<uint8_t> flash) {
    // The copy keeps family, keys, change range and filled areas; only image and flash change, and
    // the expected flash is worked out again.
    UpdateScene other = scene;
    other.image = std::move(image);
    other.flashBefore = std::move(flash);
    other.flashAfter = FlashAfterUpdate(scene.family, other.flashBefore, other.image);
    return other;
}

UpdateScene MakeParameterScene(uint32_t seed) {
    // The simulated device's own parameter area: its place in flash and length.
    constexpr uint32_t kParameterArea = 0x1FC00;
    constexpr uint32_t kParameterLength = 200;
    UpdateScene scene;
    scene.image = RandomBytes(kBlockImageSize, seed);
    // Byte 2 holds the parameter length (200) and byte 3 is zero; these header bytes are part of
    // what lands in flash.
    scene.image[0] = 0x80;
    scene.image[1] = 0x51;
    scene.image[2] = static_cast<uint8_t>(kParameterLength);
    scene.image[3] = 0;
    scene.flashBefore = RandomBytes(kFlashSize, seed ^ 0x5A5A5A5Au);
    scene.changeStart = kParameterArea;
    scene.changeEnd = kParameterArea + kParameterLength;
    scene.flashAfter = scene.flashBefore;
    // The image's first 200 bytes, header included, are the expected content of [0x1FC00,
    // 0x1FCC8).
    std::copy_n(scene.image.begin(), kParameterLength, scene.flashAfter.begin() + kParameterArea);
    scene.device.Set("DEVICE1", "FAMILY", "DEFAULT");
    scene.device.Set("DEVICE1", "PARAMADDRESS", Hex(kParameterArea));
    scene.device.Set("DEVICE1", "PARAMLENGTH", int64_t{kParameterLength});
    return scene;
}

UpdateScene MakeLoadCodeScene(uint32_t seed) {
    constexpr uint32_t kBlockAddress = 0x1C00;
    constexpr auto kBlockLength = static_cast<uint32_t>(kBlockImageSize);
    // The FF89 class 0 scene supplies the device keys and the old flash; its image is replaced by
    // one block.
    UpdateScene scene = MakeScene(DeviceFamily::FF89Class0, seed);
    scene.image = RandomBytes(kBlockImageSize, seed);
    // Length and address are stored little-endian: address 0x1C00 becomes bytes 0x00, 0x1C.
    const uint8_t header[] = {0x10, 0x89, uint8_t(kBlockLength), uint8_t(kBlockLength >> 8), uint8_t(kBlockAddress),
                              uint8_t(kBlockAddress >> 8)};
    std::copy(std::begin(header), std::end(header), scene.image.begin());
    scene.changeStart = kBlockAddress;
    scene.changeEnd = kBlockAddress + kBlockLength;
    scene.flashAfter = scene.flashBefore;
    // The whole block, header included, is expected at 0x1C00.
    std::copy(scene.image.begin(), scene.image.end(), scene.flashAfter.begin() + kBlockAddress);
    return scene;
}

// An address held by only one of the two vectors counts as a difference; an empty range (from ==
// to) returns -1.
int64_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, uint32_t from, uint32_t to) {
    for (uint32_t at = from; at < to; ++at) {
        const bool inA = at < a.size();
        const bool inB = at < b.size();
        if (inA != inB || (inA && a[at] != b[at])) return at;
    }
    return -1;
}

}  // namespace nuv::reliability
