// Firmware images and the old flash content they meet: filler bytes with
// the fields the firmware update reads, so each line it shows can be told
// apart from the others.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "image/image_builder.h"

namespace nuv::testing {

using Bytes = std::vector<uint8_t>;

// Writes a zero-padded text field, as far as the bytes reach.
inline void PutText(Bytes& bytes, size_t offset, const std::string& text, size_t field) {
    for (size_t i = 0; i < field && offset + i < bytes.size(); ++i)
        bytes[offset + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
}

inline void PutByte(Bytes& bytes, size_t offset, uint8_t value) {
    if (offset < bytes.size()) bytes[offset] = value;
}

// An image with its vector map "On", the internal clock for the default and
// FF85 families and the external one for FF89 and FF52.
inline Bytes FirmwareImage(size_t size) {
    Bytes image = FilledImage(size, 7);
    PutByte(image, 0x23, 0x3A);
    if (size > 0x87) {
        image[0x47] &= static_cast<uint8_t>(~0x10);
        image[0x87] |= 0x10;
    }
    PutText(image, 0x50, "PRE-IMG", 16);
    PutText(image, 0x90, "NEW-VER", 16);
    PutText(image, 0x3100, "OEM-NEW", 32);
    return image;
}

// What a device held before the update: the image's boot region, but its
// own preload version at 0x90, the old version in the copy slot, the old
// OEM version and other code everywhere else.
inline Bytes OldFlash(const Bytes& image, size_t flashSize = 0x20000) {
    Bytes flash = FilledImage(flashSize, 99);
    std::copy_n(image.begin(), std::min<size_t>(0x2000, image.size()), flash.begin());
    PutText(flash, 0x90, "PRELOAD-DEV", 16);
    PutText(flash, 0x1F7E0, "OLD-SLOT", 16);
    PutText(flash, 0x3100, "OEM-OLD", 32);
    return flash;
}

// The image as the update programs it on devices that keep their boot
// region: the version copy slot holds the version field.
inline Bytes WithVersionCopy(Bytes image) {
    if (image.size() >= 0x1F7F0) std::copy_n(image.begin() + 0x90, 16, image.begin() + 0x1F7E0);
    return image;
}

}  // namespace nuv::testing

#include "procedures/procedure_rig.h"

namespace nuv::testing {

// A default-family device waiting in flash mode with the old flash, the
// image loaded, and no device-node removal on the hand-back.
struct DefaultFamilyRun : ProcedureRig {
    explicit DefaultFamilyRun(const Bytes& image, const std::function<void(sim::HubConfig&)>& adjust = {},
                              const Bytes& flash = {})
        : ProcedureRig(Config(flash.empty() ? OldFlash(image) : flash, adjust)) {
        frame.settings.RemoveRescan = 0;
        ConnectFlash({});
        this->image.bytes = image;
    }
    static sim::HubConfig Config(const Bytes& flash, const std::function<void(sim::HubConfig&)>& adjust) {
        sim::HubConfig config = sim::DefaultHubConfig(sim::Family::Default, sim::HubMode::Flash);
        config.flash = flash;
        if (adjust) adjust(config);
        return config;
    }
    // Operator lines from "Start Load Code Flow" on, as the run showed them.
    std::vector<std::string> LinesFromStart() {
        const std::vector<std::string> lines = WithoutTimes(window.linesOfRun);
        auto start = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& line) { return line.rfind("Start Load Code Flow", 0) == 0; });
        return {start, lines.end()};
    }
    // Whether flash[from, to) is all erased.
    bool Blank(size_t from, size_t to) {
        return std::all_of(flash().begin() + static_cast<long>(from), flash().begin() + static_cast<long>(to),
                           [](uint8_t b) { return b == 0xFF; });
    }
};

}  // namespace nuv::testing
