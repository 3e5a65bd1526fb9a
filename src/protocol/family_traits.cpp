/*
 * Defines the family table as a constant array built from shared usage lists, image sizes and
 * update presets, and answers lookups into it. The rows of one family are built by one helper, so
 * the facts that CheckFamilyTable requires to match are written only once. Between such rows only
 * the name, variant, chip classes and update differ. TraitsOf scans the rows in order for the
 * device's family, variant and chip class. ChipClassMatters and HasVariantDD ask whether any row
 * of a family is split by those.
 */
#include "protocol/family_traits.h"

#include <algorithm>
#include <stdexcept>

#include "image/image_layout.h"

namespace nuv {

namespace {

using wire::Family;
using wire::UsagePair;

// --- What the families have in common ----------------------------------

constexpr UsagePair kDefaultApplication[] = {{0xFF83, 0x80}};
constexpr UsagePair kFF85Application[] = {{0xFF85, 0x95}};
constexpr UsagePair kFF89Application[] = {{0xFF89, 0x10}};
constexpr UsagePair kFF52Application[] = {{0xFF52, 0x12}};
// The default family's flash mode, which the FF85 family shares; the last
// usage is the DD variant's.
constexpr UsagePair kSharedFlash[] = {{0xFF83, 0xDB}, {0xFF83, 0xD0}, kVariantDDUsage};
// These two families have flash modes of their own, each searching a single usage, and that usage
// is the one their ApplicationThenFlash probe tries.
constexpr UsagePair kFF89Flash[] = {{0xFF89, 0xDB}};
constexpr UsagePair kFF52Flash[] = {{0xFF52, 0xDB}};

// A flash mode shows another product ID, so MAINTARGETPID never pins it.
constexpr ModeSearch kSharedFlashMode{DeviceMode::Flash, kSharedFlash, ProductIdFilter::None};

// Only exact sizes are accepted, because these rows leave firmwareFromLimit off. The trailing 1024
// is the 1 KB image that FF89's load-code blocks need to be accepted.
constexpr int64_t kFF89FirmwareSizes[] = {31744, 32768, 54272, 55296, 56320, 57344, 122880, 1024};
constexpr int64_t kFF52FirmwareSizes[] = {129024, 1024};

// Both lengths stay within kDeviceHeadLength, as CheckUpdate requires of oemHeadLength.
constexpr int32_t kSmallOemHead = 256;
constexpr int32_t kOemHead = 1024;

// --- The firmware update per variant ------------------------------------

// Updated from 0x2000 after the clock and vector-table checks.
constexpr UpdateTraits kKeepsBootRegion{.wholeImage = false,
                                        .readsVersionField = true,
                                        .oemHeadLength = 0,
                                        .oldVersionInVersionField = false,
                                        .showsPreloadVersion = true,
                                        .checksCompatibility = true};

// The DD variant is written whole, keeps its old version at the version
// field and shows no preload version.
constexpr UpdateTraits WithVariantDD(UpdateTraits traits, bool checksCompatibility) {
    // The traits are taken by value and four fields are overridden, so readsVersionField and
    // oemHeadLength come from the preset. The default family's DD row passes false for the checks,
    // and FF85's DD row passes true.
    traits.wholeImage = true;
    traits.oldVersionInVersionField = true;
    traits.showsPreloadVersion = false;
    traits.checksCompatibility = checksCompatibility;
    return traits;
}

// The version-field reading is off, so the OEM head is all the update reads of the device.
// CheckUpdate then requires the clock byte offset to fall inside it.
constexpr UpdateTraits FromOemField(bool wholeImage, int32_t head) {
    return {.wholeImage = wholeImage,
            .readsVersionField = false,
            .oemHeadLength = head,
            .oldVersionInVersionField = false,
            .showsPreloadVersion = true,
            .checksCompatibility = false};
}

// --- The rows -------------------------------------------------------------

constexpr FamilyTraits Default(const char* name, bool variantDD, UpdateTraits update) {
    // The empty probe makes this family the fallback: no probe finds it, and FamilyOf returns it
    // when no other probe finds its own. It is the only family that accepts parameter images as
    // well as firmware from the limit.
    return {.name = name,
            .family = Family::Default,
            .variantDD = variantDD,
            .chipClasses = ChipClasses::Any,
            .application = {DeviceMode::Application, kDefaultApplication, ProductIdFilter::Applies},
            .flash = kSharedFlashMode,
            .probe = {},
            .sizes = {.firmwareFromLimit = true, .parameterImage = true, .firmwareSizes = {}},
            .versionField = FirmwareVersionField::Version,
            .clockByteOffset = kClockByteOffset,
            .loadCodeBlocks = false,
            .identifiesChipAtStartup = false,
            .update = update};
}

constexpr FamilyTraits FF85(const char* name, bool variantDD, UpdateTraits update) {
    // With precedence 2, FF85 gives way to FF89 when both probes find their family.
    return {.name = name,
            .family = Family::FF85,
            .variantDD = variantDD,
            .chipClasses = ChipClasses::Any,
            .application = {DeviceMode::ApplicationFF85, kFF85Application, ProductIdFilter::Applies},
            .flash = kSharedFlashMode,
            // Its flash mode is the default family's: only its application firmware tells it apart.
            .probe = {.interfaces = ProbedInterfaces::Application, .offWithIgnore8910 = false, .precedence = 2},
            .sizes = {.firmwareFromLimit = true, .parameterImage = false, .firmwareSizes = {}},
            .versionField = FirmwareVersionField::Version,
            .clockByteOffset = kClockByteOffset,
            .loadCodeBlocks = false,
            .identifiesChipAtStartup = false,
            .update = update};
}

constexpr FamilyTraits FF89(const char* name, ChipClasses chipClasses, UpdateTraits update) {
    // FF89 has the lowest precedence, 1, so it wins whenever its probe finds it, unless a nonzero
    // Ignore8910 takes the finding back. Its two rows are split by chip class, not by variant.
    return {.name = name,
            .family = Family::FF89,
            .variantDD = false,
            .chipClasses = chipClasses,
            .application = {DeviceMode::ApplicationFF89, kFF89Application, ProductIdFilter::Applies},
            .flash = {DeviceMode::FlashFF89, kFF89Flash, ProductIdFilter::None},
            .probe = {.interfaces = ProbedInterfaces::ApplicationThenFlash, .offWithIgnore8910 = true, .precedence = 1},
            .sizes = {.firmwareFromLimit = false, .parameterImage = false, .firmwareSizes = kFF89FirmwareSizes},
            .versionField = FirmwareVersionField::OemVersion,
            .clockByteOffset = kEarlyClockByteOffset,
            .loadCodeBlocks = true,
            .identifiesChipAtStartup = true,
            .update = update};
}

// Each family's rows sit next to each other: Families in the probes starts a new family only where
// the family changes from the row before. TraitsOf returns the first matching row, and the
// coverage check makes that row the only match.
constexpr FamilyTraits kRows[] = {
    Default("default", false, kKeepsBootRegion),
    Default("default, DD variant", true, WithVariantDD(kKeepsBootRegion, false)),
    FF85("FF85", false, kKeepsBootRegion),
    // On the FF85 family the checks do not depend on the variant.
    FF85("FF85, DD variant", true, WithVariantDD(kKeepsBootRegion, true)),
    FF89("FF89, chip class 0", ChipClasses::Zero, FromOemField(false, kSmallOemHead)),
    FF89("FF89, other chip classes", ChipClasses::NotZero, FromOemField(true, kOemHead)),
    {.name = "FF52",
     .family = Family::FF52,
     .variantDD = false,
     .chipClasses = ChipClasses::Any,
     // Its application firmware's product ID is never pinned.
     .application = {DeviceMode::ApplicationFF52, kFF52Application, ProductIdFilter::None},
     .flash = {DeviceMode::FlashFF52, kFF52Flash, ProductIdFilter::None},
     .probe = {.interfaces = ProbedInterfaces::ApplicationThenFlash, .offWithIgnore8910 = false, .precedence = 3},
     .sizes = {.firmwareFromLimit = false, .parameterImage = false, .firmwareSizes = kFF52FirmwareSizes},
     .versionField = FirmwareVersionField::OemVersion,
     .clockByteOffset = kEarlyClockByteOffset,
     .loadCodeBlocks = false,
     .identifiesChipAtStartup = false,
     // Reads as the default family does, then as FF89 does; the later values stand.
     .update = {.wholeImage = true,
                .readsVersionField = true,
                .oemHeadLength = kOemHead,
                .oldVersionInVersionField = false,
                .showsPreloadVersion = true,
                .checksCompatibility = false}},
};

// The last return covers values outside the three enumerators, which the switch does not handle.
bool Covers(ChipClasses classes, ChipClass chipClass) {
    switch (classes) {
        case ChipClasses::Any: return true;
        case ChipClasses::Zero: return chipClass == 0;
        case ChipClasses::NotZero: return chipClass != 0;
    }
    return false;
}

}  // namespace

std::span<const FamilyTraits> FamilyTable() { return kRows; }

// For example, an FF89 device with chip class 2 matches the NotZero row even if a DD usage was
// seen. A lookup that matches no row throws std::logic_error.
const FamilyTraits& TraitsOf(const DeviceKind& kind, ChipClass chipClass) {
    const bool variantDD = kind.VariantDD && HasVariantDD(kind.family);
    for (const FamilyTraits& row : kRows)
        if (row.family == kind.family && row.variantDD == variantDD && Covers(row.chipClasses, chipClass)) return row;
    throw std::logic_error("The family table has no row for this device");
}

// With chip class 0 the search lands on FF89's Zero row, which is that family's first row; the
// other families' rows cover every class.
const FamilyTraits& TraitsOfFamily(wire::Family family) { return TraitsOf({family, false}, 0); }

// In this table only the FF89 rows are restricted by chip class.
bool ChipClassMatters(wire::Family family) {
    return std::any_of(std::begin(kRows), std::end(kRows), [family](const FamilyTraits& row) {
        return row.family == family && row.chipClasses != ChipClasses::Any;
    });
}

// This is true here for the default and FF85 families, whose shared flash search includes the DD
// usage.
bool HasVariantDD(wire::Family family) {
    return std::any_of(std::begin(kRows), std::end(kRows),
                       [family](const FamilyTraits& row) { return row.family == family && row.variantDD; });
}

}  // namespace nuv
