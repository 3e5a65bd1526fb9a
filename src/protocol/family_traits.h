// The device families, one row per family and variant: how the host finds
// the device, what its images carry, and how the firmware update treats it.
// Every decision that depends on the family reads this table; a new family
// is one row here (family_traits.cpp) and its counterpart in the simulated
// hub. The rows of one family repeat what the family has in common, and
// CheckFamilyTable (family_table_check.h) holds them to it.
#pragma once

#include <cstdint>
#include <span>

#include "device/device_state.h"
#include "device/discovery.h"
#include "image/image_fields.h"
#include "protocol/chip_identification.h"
#include "protocol/device_modes.h"
#include "wire/wire_format.h"

namespace nuv {

// The chip classes a row is for.
enum class ChipClasses { Any, Zero, NotZero };

// One mode of a family: the interfaces it searches, in order, the next only
// while nothing matched.
struct ModeSearch {
    DeviceMode mode;
    std::span<const wire::UsagePair> usages;
    ProductIdFilter filter;
};

// How the start-up sequencer tells the family apart from the default one.
enum class ProbedInterfaces {
    None,                   // the family that is left when no probe finds its own
    Application,            // the application interface alone
    ApplicationThenFlash,   // the application interface, then the first flash-mode one
};

struct StartupProbe {
    ProbedInterfaces interfaces = ProbedInterfaces::None;
    bool offWithIgnore8910 = false;   // IGNORE8910 takes the finding back
    int precedence = 0;               // among the families found, the lowest wins
};

// The image sizes the application mode accepts; the limit is SPECIALLYBINSIZEFOR5180 KB.
struct AcceptedSizes {
    bool firmwareFromLimit = false;            // a firmware image of at least the limit
    bool parameterImage = false;               // a 1 KB parameter image (below the limit)
    std::span<const int64_t> firmwareSizes;    // firmware images of exactly these sizes
};

// What the firmware update does on the device.
struct UpdateTraits {
    // Erased, written and compared from address 0; otherwise from 0x2000,
    // and the boot region below is never touched.
    bool wholeImage = false;
    // Old and preload versions from the 16-byte fields, and the device's first 2 KB.
    bool readsVersionField = false;
    // Then (when not 0) the versions from the 32-byte OEM field, the preload
    // version from the image, and this many of the device's first bytes.
    int32_t oemHeadLength = 0;
    // The old version at the version field rather than in the version copy slot.
    bool oldVersionInVersionField = false;
    bool showsPreloadVersion = false;
    // Clock and vector-table checks and the version copy slot.
    bool checksCompatibility = false;
};

struct FamilyTraits {
    const char* name;

    // The devices the row is for.
    wire::Family family;
    bool variantDD;
    ChipClasses chipClasses;

    // The same in every row of the family.
    ModeSearch application;
    ModeSearch flash;                  // also where the application mode falls through to
    StartupProbe probe;
    AcceptedSizes sizes;
    FirmwareVersionField versionField;
    int64_t clockByteOffset;           // in the image and in the device's flash
    // A 1 KB image is a load-code block, which the update machine writes in
    // flash mode, not a parameter file.
    bool loadCodeBlocks;
    // The start-up checksum of a fixed-position image connects in the
    // application mode first: the chip class decides where the sum starts.
    bool identifiesChipAtStartup;

    UpdateTraits update;
};

// Every row, families in the order of wire::Family.
std::span<const FamilyTraits> FamilyTable();

// The row of the device: its family, its variant where the family has one
// (a DD usage seen on another family's device says nothing of this one),
// and its chip class where the family's rows differ by it.
const FamilyTraits& TraitsOf(const DeviceKind& kind, ChipClass chipClass);
// What every device of the family has in common (its first row).
const FamilyTraits& TraitsOfFamily(wire::Family family);

// Whether the family's rows differ by chip class, so that an unread class
// leaves the update without a row.
bool ChipClassMatters(wire::Family family);
// Whether the family has rows for the DD variant (its flash mode searches the DD usage).
bool HasVariantDD(wire::Family family);

// The usage whose match in a flash-mode search marks the DD variant.
constexpr wire::UsagePair kVariantDDUsage{0xFF83, 0xDD};

// The firmware update's copy of the device holds at least its first 2 KB:
// what the version-field reading takes, and the most any row may read.
constexpr int32_t kDeviceHeadLength = 2048;

}  // namespace nuv
