// What a simulated sensor hub is: its family, the mode it starts in, its USB
// identity, its memory map and the faults it is told to show.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "sim/hub_mode.h"
#include "sim/request_rules.h"
#include "wire/wire_format.h"

namespace nuv::sim {

using wire::Family;
using wire::UsagePair;

// The firmware a device starts after the finishing request or a power-up.
enum class ReturnMode {
    Application,   // always its application firmware
    Flash,         // always its flash mode
    Image,         // the application firmware when its application area holds an image, else flash mode
};

// What a transfer gets while the device is busy erasing or programming.
enum class BusyReply {
    Fail,     // the transfer fails
    Ignore,   // reported as done: a request is lost, a fetch answers zeros
};

// Faults, all deterministic: counts are taken per device, and the rate is
// drawn from the seed.
struct FaultPlan {
    uint32_t seed = 1;
    uint32_t failEvery = 0;              // every n-th transfer fails (0: never)
    uint32_t failBurstAt = 0;            // first failing transfer of a burst, counted from 1
    uint32_t failBurstLength = 0;
    uint32_t failRatePercent = 0;        // share of transfers that fail
    uint32_t wrongChecksumEvery = 0;     // every n-th page-buffer sum is off by one
    std::vector<uint32_t> stuckPages;    // 1 KB pages (any address inside) whose programming does not take
    uint32_t wrongEchoEvery = 0;         // every n-th memory read echoes a wrong address
    bool noFlashEntry = false;           // the flash-mode request is ignored
    bool noReturn = false;               // after the finishing request nothing comes back
    uint32_t unplugAfter = 0;            // unplugged after this many transfers (0: never)
    uint32_t unplugAfterMs = 0;          // unplugged this long after the unit attached (0: never)
    uint32_t replugAfterMs = 0;          // plugged in again this long after an unplug (0: stays away)
    uint32_t dockRemoveAfterMs = 0;      // docking: taken away this long after returning (0: never)
    uint32_t dockNextAfterMs = 0;        // docking: the next unit comes this long after the removal
    uint32_t dockUnits = 1;              // docking: units docked in turn, the first included
    std::vector<RequestRule> requestRules;   // by-request faults; the first that picks a request acts

    bool operator==(const FaultPlan&) const = default;
};

struct HubConfig;

// A docked unit that differs from the first: its number (2 and up) and its whole description.
struct UnitConfig {
    uint32_t unit = 2;
    std::shared_ptr<const HubConfig> config;

    bool operator==(const UnitConfig&) const = default;
};

struct HubConfig {
    Family family = Family::Default;
    HubMode mode = HubMode::Application;
    // Flash-mode usage where the family's varies by device: one of the shared flash usages (0xDB, 0xD0, 0xDD).
    uint16_t flashUsage = 0xDB;
    uint16_t vendorId = 0x1EE9;
    uint16_t productId = 0x5150;         // application firmware
    uint16_t revision = 0x0100;
    uint16_t flashProductId = 0x51DB;    // flash mode
    uint16_t flashRevision = 0x0100;
    uint8_t reportId = wire::kFixedReportId;   // the one report ID the application firmware answers
    bool readFlashEcho = true;           // a flash read's answer repeats the request's first five bytes, else zeros
    uint32_t flashEntryDelayMs = 800;    // flash-mode request until the flash-mode interface shows
    uint32_t returnDelayMs = 800;        // finishing request until the application interface shows
    ReturnMode returnMode = ReturnMode::Application;
    uint32_t arriveAfterMs = 0;          // attaches this long after the start (0: there from the start)

    uint32_t flashSize = 0x20000;
    std::vector<uint8_t> flash;          // initial content; shorter than flashSize: the rest is 0xFF
    uint32_t ramAddress = 0x200000;
    uint32_t ramSize = 0x2000;
    std::array<uint8_t, wire::kIdentificationLength> identification{0x81, 0x75, 0x00};
    uint32_t parameterFlashAddress = 0x1FC00;
    uint32_t parameterBufferAddress = 0x201000;
    uint8_t parameterLength = 200;
    std::optional<uint8_t> savedParameterLength;   // length reported from the first save on; none: unchanged

    uint32_t eraseTimeMs = 0;            // busy time per erased 1 KB block
    uint32_t programTimeMs = 0;          // busy time per programmed page
    BusyReply whileBusy = BusyReply::Fail;

    FaultPlan faults;
    // Docking: units 2 and up that have a description of their own; the others are like this one.
    std::vector<UnitConfig> otherUnits;

    // Host-service failures of this device's interfaces, for discovery tests.
    bool openFails = false;
    bool capsFail = false;
    bool attributesFail = false;

    bool operator==(const HubConfig&) const = default;
};

// A family's usual identity: usage pairs follow the family, identification
// bytes give the chip class that family usually has.
HubConfig DefaultHubConfig(Family family, HubMode mode = HubMode::Application);

// The interface the device shows in each of its modes.
UsagePair ApplicationUsage(const HubConfig& config);
UsagePair FlashUsage(const HubConfig& config);

// Whether the usage is one the default family's flash mode can show.
bool IsDefaultFlashUsage(uint16_t usage);

// A HID interface that is not a sensor hub (keyboard, touch screen, ...).
struct OtherInterface {
    uint16_t usagePage = 0x0001;
    uint16_t usage = 0x0006;
    uint16_t vendorId = 0x045E;
    uint16_t productId = 0x07A5;
    uint16_t revision = 0x0100;
    bool openFails = false;
    bool capsFail = false;
    bool attributesFail = false;
};

// Failures of the device-installation services, for maintenance tests.
struct ServiceFaults {
    bool hidSetFails = false;
    bool allDevicesSetFails = false;
    int propertyFailsAtMember = -1;      // hardware-ID read of that member fails
    uint32_t propertyError = 5;          // ERROR_ACCESS_DENIED
    int enumFailsAtMember = -1;          // enumeration stops there with enumError
    uint32_t enumError = 5;
    bool removeFails = false;
    uint32_t cmConnectResult = 0;
    uint32_t cmLocateResult = 0;
    uint32_t cmReenumerateResult = 0;
};

}  // namespace nuv::sim
