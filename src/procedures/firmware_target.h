// What the firmware update does on the attached device: decided once per run
// from the family the start-up probes found, the DD variant and the chip class.
#pragma once

#include <cstdint>
#include <optional>

#include "device/device_state.h"
#include "protocol/chip_identification.h"

namespace nuv {

struct FirmwareTarget {
    // WholeImage: erased, written and compared from address 0; otherwise from
    // 0x2000, and the boot region below is never touched.
    bool wholeImage = false;
    // All but the FF89 family: versions from the 16-byte version field, and
    // the device's first 2 KB read.
    bool readsVersionField = false;
    // FF89 and FF52: versions from the 32-byte OEM field, and this many of
    // the device's first bytes read (256 or 1024); 0 for the other families.
    int32_t oemHeadLength = 0;
    // The DD variant keeps its old version at 0x90, the others in the version copy slot.
    bool oldVersionInVersionField = false;
    bool showsPreloadVersion = false;     // all but the DD variant
    bool clockAtFF89Offset = false;       // FF89 and FF52 keep their clock byte at 0x47
    // Clock and vector-table checks and the version copy slot: devices that
    // are updated from 0x2000 and keep their boot region (default family
    // without the DD variant, and FF85).
    bool checksCompatibility = false;
};

FirmwareTarget FirmwareTargetOf(const DeviceKind& kind, ChipClass chipClass);

// Whether the chip class changes the target: on the FF89 family class 0
// keeps the boot region, every other class is written whole.
bool ChipClassDecidesTarget(const DeviceKind& kind);

// The flash range a run erases, writes and compares.
struct FirmwareRange {
    int32_t imageLength = 0;   // L: the image, cut to the first 127 KB
    uint32_t start = 0;        // 0 with WholeImage, else 0x2000
    int32_t blocks = 0;        // P: 1 KB blocks from start
    int32_t length() const { return imageLength - static_cast<int32_t>(start); }
};

// None when the range would be empty: no image, or nothing above the boot
// region of a device that keeps it.
std::optional<FirmwareRange> FirmwareRangeOf(int64_t imageSize, bool wholeImage);

}  // namespace nuv
