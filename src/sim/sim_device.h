// One simulated sensor hub: its memory, its two firmwares and its timeline.
// Two kinds of events happen at ticks of the host clock: the firmware's
// (the flash mode or the returning firmware shows itself) and the world's
// (arrival, unplugging, docking). Requests can start or cancel only the
// firmware's; losing power cancels them too.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/device_request.h"
#include "sim/fault_injector.h"
#include "sim/hub_config.h"
#include "sim/traffic_record.h"
#include "wire/wire_format.h"

namespace nuv::sim {

// The boot region, which an update of the default families must never touch.
constexpr uint32_t kBootRegionSize = 0x2000;

// An erase or program (or a write by the application firmware) that touches
// the boot region, as it arrived at the device.
struct BootRegionTouch {
    uint32_t tick = 0;
    int unit = 0;
    RequestKind kind = RequestKind::None;
    uint32_t address = 0;
    uint32_t length = 0;
    bool reached = false;   // the firmware got it (the transfer did not fail before)
};

struct TransferOutcome {
    bool ok = false;
    bool bootRegion = false;   // a request touching the boot region
    DeviceRequest request;     // what the firmware took a Set for
};

class SimDevice {
public:
    // now: the tick the device is put on the bus, from which its arrival counts.
    explicit SimDevice(HubConfig config, uint32_t now = 0);

    const HubConfig& config() const { return config_; }
    HubConfig& config() { return config_; }

    // Applies every event that fell due up to now, oldest first.
    void Update(uint32_t now);
    HubMode mode() const;
    // Changes whenever the interface goes away, so stale handles can be told.
    uint32_t incarnation() const { return incarnation_; }
    UsagePair CurrentUsage() const;
    uint16_t CurrentProductId() const;
    uint16_t CurrentRevision() const;

    // Switches at once (tests), dropping any pending firmware event; the
    // world's events (arrival, docking) stand.
    void SetMode(HubMode mode);
    void Unplug() { SetMode(HubMode::Absent); }
    // Device node removed from the device tree: the interface is hidden until a rescan.
    void RemoveNode();
    void RestoreNode() { nodeRemoved_ = false; }
    bool nodeRemoved() const { return nodeRemoved_; }
    bool Visible() const { return mode() != HubMode::Absent && !nodeRemoved_; }
    // The mode the device settles in when left alone after now: every
    // pending event (coming back, being plugged in again) has happened.
    HubMode SettledMode(uint32_t now) const;

    // One transfer that reached the device's port (report: 64 bytes, byte 0
    // the report ID; a Get receives the answer), with every configured fault.
    TransferOutcome Transfer(Direction direction, uint8_t* report, uint32_t now);

    // The firmware alone, without the wire and its faults: payload holds the
    // bytes after the report ID.
    void HandleSet(uint8_t reportId, const uint8_t* payload, uint32_t now);
    void HandleGet(uint8_t reportId, uint8_t* payload) const;

    std::vector<uint8_t>& flash() { return flash_; }
    const std::vector<uint8_t>& flash() const { return flash_; }
    const std::array<uint8_t, wire::kPageSize>& pageBuffer() const { return pageBuffer_; }
    uint8_t ReadByte(uint32_t address) const;
    void WriteByte(uint32_t address, uint8_t value);
    bool Busy(uint32_t now) const { return busyFor_ != 0 && now - busyFrom_ < busyFor_; }

    // Docking: the unit on the dock now, counted from 0.
    int unit() const { return unit_; }
    // Flash content of units that were docked earlier and taken away.
    const std::vector<std::vector<uint8_t>>& retiredUnits() const { return retired_; }
    // What a unit's flash holds now, was left with, or, not docked yet, starts with.
    std::vector<uint8_t> FlashOfUnit(int unit) const;
    const std::vector<BootRegionTouch>& bootRegionTouches() const { return bootTouches_; }
    uint32_t transfers() const { return faults_.transfers(); }

private:
    enum class Firmware { Application, Flash, Switching };
    enum class Event { ShowFlash, Return, Arrive, Unplug, Replug, DockRemove, DockNext };
    struct Timed {
        Event event;
        uint32_t from;
        uint32_t delay;
    };

    // Timeline (sim_device.cpp).
    void Schedule(Event event, uint32_t from, uint32_t delayMs);
    void DropFirmwareEvents();
    void Apply(Event event, uint32_t at);
    void Start(Firmware firmware);
    void BeginSwitch();
    void Attach(Firmware firmware, uint32_t at);
    void PowerOff(bool unplugged, uint32_t at);
    void LeaveForGood(uint32_t at);
    void DockNextUnit(uint32_t at);
    Firmware BootFirmware() const;
    bool HoldsApplicationImage() const;
    const HubConfig& ConfigOfUnit(int unit) const;

    // Firmware (sim_firmware.cpp).
    bool TakeSet(const DeviceRequest& request, uint8_t* report, std::optional<RuleEffect> effect, uint32_t now);
    void HandleRequest(const DeviceRequest& request, uint8_t reportId, const uint8_t* payload, uint32_t now);
    void Finish(uint32_t now);
    void AnswerParameterControl(uint8_t selector);
    void AnswerReadMemory(const uint8_t* payload);
    void WriteMemory(const uint8_t* payload);
    void LoadPageBuffer(const uint8_t* payload);
    void EraseBlocks(const DeviceRequest& request, uint32_t now);
    void ProgramPage(const DeviceRequest& request, uint32_t now);
    void AnswerChecksum();
    void AnswerReadFlash(const uint8_t* payload);
    void MakeBusy(uint32_t now, uint64_t ms);
    void AfterTransfer(uint32_t now);
    static std::optional<int> AnswerByteToSpoil(RequestKind kind);

    HubConfig base_;                 // the first unit, and every unit without a description of its own
    HubConfig config_;               // the unit on the dock
    uint32_t dockUnits_;
    std::vector<uint8_t> flash_;
    std::vector<uint8_t> ram_;
    std::array<uint8_t, wire::kPageSize> pageBuffer_{};
    std::array<uint8_t, wire::kPayloadSize> answer_{};
    FaultInjector faults_;
    bool attached_ = true;
    Firmware firmware_ = Firmware::Application;
    uint32_t incarnation_ = 1;
    bool nodeRemoved_ = false;
    std::vector<Timed> pending_;
    uint32_t busyFrom_ = 0;
    uint32_t busyFor_ = 0;
    std::optional<int> corruptAnswerAt_;   // the answer byte the next fetch gets wrong
    uint8_t parameterLength_ = 0;    // as the device reports it now
    int unit_ = 0;
    std::vector<std::vector<uint8_t>> retired_;
    std::vector<BootRegionTouch> bootTouches_;
};

}  // namespace nuv::sim
