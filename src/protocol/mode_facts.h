// One table of what each device mode is: the family whose interfaces it
// searches, whether those are the application firmware's or the flash
// mode's, where an application mode falls through to when nothing answers,
// and which image sizes it accepts.
#pragma once

#include <cstdint>
#include <span>

#include "protocol/device_modes.h"
#include "wire/wire_format.h"

namespace nuv {

enum class ModeKind { Application, Flash };

// Image sizes an application mode accepts. limit is SPECIALLYBINSIZEFOR5180 KB.
struct SizeRule {
    bool firmwareFromLimit;             // a firmware image of at least the limit
    bool parameterImage;                // a 1 KB parameter image (below the limit)
    std::span<const int64_t> firmwareSizes;   // firmware images of exactly these sizes
};

struct ModeFacts {
    DeviceMode mode;
    ModeKind kind;
    wire::Family family;
    DeviceMode fallsTo;                 // application modes: the flash mode tried next
    SizeRule sizes;                     // application modes
};

inline constexpr int64_t kFF89FirmwareSizes[] = {31744, 32768, 54272, 55296, 56320, 57344, 122880, 1024};
inline constexpr int64_t kFF52FirmwareSizes[] = {129024, 1024};

inline constexpr ModeFacts kModeFacts[] = {
    {DeviceMode::Application, ModeKind::Application, wire::Family::Default, DeviceMode::Flash, {true, true, {}}},
    {DeviceMode::Flash, ModeKind::Flash, wire::Family::Default, DeviceMode::Flash, {}},
    {DeviceMode::ApplicationFF85, ModeKind::Application, wire::Family::FF85, DeviceMode::Flash, {true, false, {}}},
    {DeviceMode::ApplicationFF89, ModeKind::Application, wire::Family::FF89, DeviceMode::FlashFF89,
     {false, false, kFF89FirmwareSizes}},
    {DeviceMode::FlashFF89, ModeKind::Flash, wire::Family::FF89, DeviceMode::FlashFF89, {}},
    {DeviceMode::ApplicationFF52, ModeKind::Application, wire::Family::FF52, DeviceMode::FlashFF52,
     {false, false, kFF52FirmwareSizes}},
    {DeviceMode::FlashFF52, ModeKind::Flash, wire::Family::FF52, DeviceMode::FlashFF52, {}},
};

// The facts of a searching mode; null for Leave, Disconnect and unknown numbers.
constexpr const ModeFacts* FactsOf(DeviceMode mode) {
    for (const ModeFacts& facts : kModeFacts)
        if (facts.mode == mode) return &facts;
    return nullptr;
}

}  // namespace nuv
