// One device holding an older firmware, the image that updates it, and
// what its flash must hold after a verified update: the oracle a
// reliability run is judged by, worked out apart from the program's code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reliability/ini_text.h"

namespace nuv::reliability {

enum class DeviceFamily { Default, DdVariant, FF85, FF89Class0, FF89Class1, FF52 };

const char* FamilyName(DeviceFamily family);

// The flash an update of the family may change: [start, end).
struct FlashRange {
    uint32_t start = 0;
    uint32_t end = 0;
};

struct UpdateScene {
    DeviceFamily family = DeviceFamily::Default;
    std::vector<uint8_t> image;         // the update image beside the program
    std::vector<uint8_t> flashBefore;   // the device's whole flash before any run
    std::vector<uint8_t> flashAfter;    // the same after a verified update
    // The only flash an update may change: the 1 KB blocks it erases, which
    // the image fills up to their end.
    uint32_t changeStart = 0;
    uint32_t changeEnd = 0;
    IniText device;   // the family's keys of [DEVICE1] in the simulated-device description
    IniText config;   // the keys "DRAV.ini" needs for the family
    // Areas of the image filled with one byte value (zeros, 0xFF), where
    // one piece of it looks like the next.
    std::vector<FlashRange> filledAreas;
};

FlashRange UpdateRangeOf(DeviceFamily family);

// Random bytes throughout, or as firmware images are: with a zero-filled
// table and an 0xFF-filled stretch before the end.
enum class ImageShape { Random, WithFilledAreas };

// The versions of the scenes: the update image's, and the older firmware the device holds.
inline constexpr const char* kSceneImageVersion = "ABC1.10";
inline constexpr const char* kSceneDeviceVersion = "ABC1.05";

// The same seed gives the same scene; another version changes only the
// image's version fields and its checksum.
UpdateScene MakeScene(DeviceFamily family, uint32_t seed, ImageShape shape = ImageShape::Random,
                      const std::string& version = kSceneImageVersion);

// The flash of the family after a verified update of the image onto it.
std::vector<uint8_t> FlashAfterUpdate(DeviceFamily family, const std::vector<uint8_t>& flash,
                                      const std::vector<uint8_t>& image);

// Another firmware of the scene's family and shape, of its own bytes and
// version, with the scene image's first 8 KB: the same boot code and vector
// table, so that it passes the compatibility checks on the scene's devices
// (another board's image, another device's firmware).
std::vector<uint8_t> MakeImageSharingBoot(const UpdateScene& scene, uint32_t seed, const std::string& version);

// The scene's family with this image on a device with this flash.
UpdateScene SceneOnDevice(const UpdateScene& scene, std::vector<uint8_t> image, std::vector<uint8_t> flash);

// A default-family device in its application firmware and a parameter file
// for it: the update changes only the device's parameter area.
UpdateScene MakeParameterScene(uint32_t seed);

// An FF89 device and a 1 KB load-code block for the 1 KB page below its
// application area: the update changes only that page.
UpdateScene MakeLoadCodeScene(uint32_t seed);

// The first address where two flash contents differ within [from, to), or -1.
int64_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, uint32_t from,
                        uint32_t to);

}  // namespace nuv::reliability
