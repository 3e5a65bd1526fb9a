/*
 * Runs the simulated hub's timeline and its byte-level memory. Pending events each carry the tick
 * they were scheduled from and a delay, and Update replays them in the order they fell due. Apply
 * turns each event into a state change through Start, Attach, PowerOff, LeaveForGood and
 * DockNextUnit. Each change that makes the interface go away bumps incarnation_, so handles opened
 * before can be recognized as stale. Docking swaps config_, flash_, RAM and the fault injector for
 * the next unit, and keeps the departing unit's flash in retired_.
 */
#include "sim/sim_device.h"

#include <algorithm>

namespace nuv::sim {

namespace {

// Pads the configured image with erased bytes (0xFF) up to flashSize. An image longer than
// flashSize is kept whole, so the flash is never shorter than the image. For example, a 0x100-byte
// image with flashSize 0x8000 gives 0x8000 bytes, the last 0x7F00 of them 0xFF.
std::vector<uint8_t> FirstFlash(const HubConfig& config) {
    std::vector<uint8_t> flash = config.flash;
    flash.resize(std::max<size_t>(config.flashSize, flash.size()), 0xFF);
    return flash;
}

}  // namespace

// base_ takes the moved config first and every later initializer reads from it, which relies on
// base_ being declared before config_, dockUnits_, flash_ and faults_.
SimDevice::SimDevice(HubConfig config, uint32_t now)
    : base_(std::move(config)),
      config_(base_),
      dockUnits_(base_.faults.dockUnits),
      flash_(FirstFlash(base_)),
      faults_(base_.faults) {
    // flashSize follows the real size, which can exceed the configured one when the image is
    // longer.
    config_.flashSize = static_cast<uint32_t>(flash_.size());
    ram_.assign(config_.ramSize, 0);
    pageBuffer_.fill(0xFF);
    parameterLength_ = config_.parameterLength;
    firmware_ = config_.mode == HubMode::Flash ? Firmware::Flash : Firmware::Application;
    // A delayed arrival wins over mode Absent; the Arrive event then attaches with application
    // firmware unless the mode is Flash.
    if (config_.arriveAfterMs != 0) {
        attached_ = false;
        Schedule(Event::Arrive, now, config_.arriveAfterMs);
    } else if (config_.mode == HubMode::Absent) {
        attached_ = false;
        if (dockUnits_ > 1) LeaveForGood(now);   // a unit that never shows does not hold up the dock
    } else if (config_.faults.unplugAfterMs != 0) {
        Schedule(Event::Unplug, now, config_.faults.unplugAfterMs);
    }
}

// A switching firmware counts as absent: between the old firmware and the new there is no
// interface at all.
HubMode SimDevice::mode() const {
    if (!attached_ || firmware_ == Firmware::Switching) return HubMode::Absent;
    return firmware_ == Firmware::Flash ? HubMode::Flash : HubMode::Application;
}

UsagePair SimDevice::CurrentUsage() const {
    return mode() == HubMode::Flash ? FlashUsage(config_) : ApplicationUsage(config_);
}

uint16_t SimDevice::CurrentProductId() const {
    return mode() == HubMode::Flash ? config_.flashProductId : config_.productId;
}

uint16_t SimDevice::CurrentRevision() const {
    return mode() == HubMode::Flash ? config_.flashRevision : config_.revision;
}

// --- Timeline ------------------------------------------------------------

void SimDevice::Schedule(Event event, uint32_t from, uint32_t delayMs) { pending_.push_back({event, from, delayMs}); }

void SimDevice::DropFirmwareEvents() {
    std::erase_if(pending_, [](const Timed& t) { return t.event == Event::ShowFlash || t.event == Event::Return; });
}

// Each pass scans every pending event, picks the most overdue one (largest now - from - delay),
// applies it at its own due tick, and scans again, because Apply may add or drop events. Example:
// at now 170, an event from 100 with delay 50 is 20 overdue and one from 120 with delay 10 is 40
// overdue, so the second goes first. On a tie the earlier list entry wins, since only a strictly
// larger age replaces it.
void SimDevice::Update(uint32_t now) {
    // Unsigned differences keep this right across a wrap of the tick counter.
    for (;;) {
        auto oldest = pending_.end();
        uint32_t oldestAge = 0;
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            // Not due yet; across a wrap, from 0xFFFFFFF0 with delay 0x20 at now 0x08 gives a
            // difference of 0x18, still short of 0x20.
            if (now - it->from < it->delay) continue;
            const uint32_t age = now - it->from - it->delay;
            if (oldest == pending_.end() || age > oldestAge) {
                oldest = it;
                oldestAge = age;
            }
        }
        if (oldest == pending_.end()) return;
        // Copied before the erase because the erase invalidates the iterator and Apply may push
        // new events.
        const Timed due = *oldest;
        pending_.erase(oldest);
        // Passing the due tick rather than now makes chained events count from when their
        // predecessor happened.
        Apply(due.event, due.from + due.delay);
    }
}

void SimDevice::Apply(Event event, uint32_t at) {
    switch (event) {
        case Event::ShowFlash: Start(Firmware::Flash); break;
        case Event::Return:
            Start(BootFirmware());
            // The dock-removal timer starts only once the firmware has come back.
            if (config_.faults.dockRemoveAfterMs != 0) Schedule(Event::DockRemove, at, config_.faults.dockRemoveAfterMs);
            break;
        case Event::Arrive: Attach(config_.mode == HubMode::Flash ? Firmware::Flash : Firmware::Application, at); break;
        // Unlike Attach, a replug schedules no fresh unplug timer.
        case Event::Replug:
            attached_ = true;
            Start(BootFirmware());
            break;
        // An unplug may lead to a replug; a dock removal never does.
        case Event::Unplug: PowerOff(true, at); break;
        case Event::DockRemove: PowerOff(false, at); break;
        case Event::DockNext: DockNextUnit(at); break;
    }
}

// A firmware starts: a fresh interface, and RAM, page buffer and answer as after a reset.
void SimDevice::Start(Firmware firmware) {
    // Flash is left alone, so programmed bytes survive every restart; clearing busyFor_ ends any
    // busy period.
    firmware_ = firmware;
    nodeRemoved_ = false;
    ++incarnation_;
    std::fill(ram_.begin(), ram_.end(), 0);
    pageBuffer_.fill(0xFF);
    answer_.fill(0);
    busyFor_ = 0;
    corruptAnswerAt_.reset();
}

// The interface vanishes (mode() is Absent) until the Start of the next firmware; RAM and buffers
// are reset only then.
void SimDevice::BeginSwitch() {
    firmware_ = Firmware::Switching;
    ++incarnation_;
}

void SimDevice::Attach(Firmware firmware, uint32_t at) {
    attached_ = true;
    Start(firmware);
    if (config_.faults.unplugAfterMs != 0) Schedule(Event::Unplug, at, config_.faults.unplugAfterMs);
}

void SimDevice::PowerOff(bool unplugged, uint32_t at) {
    // A second power-off while detached does nothing, so it neither retires the flash twice nor
    // schedules a second successor.
    if (!attached_) return;
    attached_ = false;
    ++incarnation_;
    // A pending return or flash appearance must not bring a powered-off device back; the world's
    // events stay.
    DropFirmwareEvents();
    busyFor_ = 0;
    if (unplugged && config_.faults.replugAfterMs != 0) {
        Schedule(Event::Replug, at, config_.faults.replugAfterMs);
        return;
    }
    LeaveForGood(at);
}

// The unit is gone for good; on a dock the next one follows.
void SimDevice::LeaveForGood(uint32_t at) {
    // FlashOfUnit indexes retired_ by unit number, which holds while each unit leaves once and in
    // order.
    retired_.push_back(flash_);
    // With three dock units, units 0 and 1 schedule a successor and unit 2 does not.
    if (static_cast<uint32_t>(unit_) + 1 < dockUnits_) Schedule(Event::DockNext, at, config_.faults.dockNextAfterMs);
}

// The page buffer and answer are not reset here; Attach, through Start, resets them for units that
// show up.
void SimDevice::DockNextUnit(uint32_t at) {
    ++unit_;
    config_ = ConfigOfUnit(unit_);
    // A unit without a description of its own comes with its application firmware.
    if (&ConfigOfUnit(unit_) == &base_) config_.mode = HubMode::Application;
    flash_ = FirstFlash(config_);
    config_.flashSize = static_cast<uint32_t>(flash_.size());
    ram_.assign(config_.ramSize, 0);
    faults_ = FaultInjector(config_.faults, static_cast<uint32_t>(unit_));
    parameterLength_ = config_.parameterLength;
    // A unit described as absent leaves at once, which chains straight on to the next unit.
    if (config_.mode == HubMode::Absent) {
        LeaveForGood(at);
        return;
    }
    Attach(config_.mode == HubMode::Flash ? Firmware::Flash : Firmware::Application, at);
}

// A description numbered n applies to docking index n - 1, so descriptions count units from 1;
// entries without a config are skipped.
const HubConfig& SimDevice::ConfigOfUnit(int unit) const {
    for (const UnitConfig& other : base_.otherUnits)
        if (other.config && other.unit == static_cast<uint32_t>(unit) + 1) return *other.config;
    return base_;
}

SimDevice::Firmware SimDevice::BootFirmware() const {
    switch (config_.returnMode) {
        case ReturnMode::Flash: return Firmware::Flash;
        case ReturnMode::Image: return HoldsApplicationImage() ? Firmware::Application : Firmware::Flash;
        case ReturnMode::Application: break;
    }
    return Firmware::Application;
}

// The boot code starts the application when the first page after the boot region is programmed.
bool SimDevice::HoldsApplicationImage() const {
    // Both ends are clamped, so a flash no larger than the boot region checks an empty range and
    // boots the flash firmware.
    const size_t from = std::min<size_t>(kBootRegionSize, flash_.size());
    const size_t to = std::min<size_t>(kBootRegionSize + wire::kPageSize, flash_.size());
    return std::any_of(flash_.begin() + static_cast<std::ptrdiff_t>(from),
                       flash_.begin() + static_cast<std::ptrdiff_t>(to), [](uint8_t b) { return b != 0xFF; });
}

HubMode SimDevice::SettledMode(uint32_t now) const {
    // The copy is run forward, so this device and its pending events stay untouched. Chained
    // events count from their predecessor's due tick, so a whole chain must fit in the span.
    SimDevice later = *this;
    later.Update(now + 0x7FFFFFFFu);   // beyond every delay a description allows
    return later.mode();
}

void SimDevice::SetMode(HubMode mode) {
    DropFirmwareEvents();
    // Going absent here does not call LeaveForGood: no flash is retired and no next dock unit
    // follows.
    if (mode == HubMode::Absent) {
        attached_ = false;
        ++incarnation_;
        return;
    }
    attached_ = true;
    Start(mode == HubMode::Flash ? Firmware::Flash : Firmware::Application);
}

void SimDevice::RemoveNode() {
    nodeRemoved_ = true;
    ++incarnation_;   // open handles die with the node
}

// A unit not yet docked gets the flash its description starts with.
std::vector<uint8_t> SimDevice::FlashOfUnit(int unit) const {
    if (unit >= 0 && static_cast<size_t>(unit) < retired_.size()) return retired_[static_cast<size_t>(unit)];
    if (unit == unit_) return flash_;
    return FirstFlash(ConfigOfUnit(unit));
}

// --- Memory --------------------------------------------------------------

uint8_t SimDevice::ReadByte(uint32_t address) const {
    // Flash takes priority over RAM, and RAM over the identification block, where ranges overlap;
    // unmapped addresses read 0. Comparing with subtraction avoids overflow of address plus size.
    if (address < flash_.size()) return flash_[address];
    if (address >= config_.ramAddress && address - config_.ramAddress < ram_.size()) {
        return ram_[address - config_.ramAddress];
    }
    if (address >= wire::kIdentificationAddress &&
        address - wire::kIdentificationAddress < wire::kIdentificationLength) {
        return config_.identification[address - wire::kIdentificationAddress];
    }
    return 0;
}

// The application firmware's own writer: flash bytes are replaced, not ANDed.
void SimDevice::WriteByte(uint32_t address, uint8_t value) {
    // The identification block is read-only and unmapped writes are dropped.
    if (address < flash_.size()) {
        flash_[address] = value;
    } else if (address >= config_.ramAddress && address - config_.ramAddress < ram_.size()) {
        ram_[address - config_.ramAddress] = value;
    }
}

}  // namespace nuv::sim
