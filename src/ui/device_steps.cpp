/*
 * Wraps the session's connect calls so that each outcome is recorded in allowedSteps and drawn
 * through ShowConnection before it is returned. It also reads the device's version text from its
 * memory, either with the usual read or with one try per chunk. It removes and rescans the boot
 * device where the settings ask for it. Every wait goes through WaitMs, which clamps a negative
 * delay to 0.
 */
#include "ui/device_steps.h"

#include <array>
#include <cstdint>

#include "device/device_maintenance.h"
#include "device/wait_helper.h"
#include "image/image_layout.h"
#include "protocol/memory_reads.h"
#include "ui/connection_buttons.h"
#include "ui/program.h"

namespace nuv {

namespace {

constexpr uint32_t kDeviceVersionAddress = 0x3100;

// Returns the outcome unchanged, so each connect wrapper can pass it straight to its caller.
ConnectOutcome Shown(Program& program, ConnectOutcome outcome) {
    ShowConnection(program.allowedSteps, program.form, outcome);
    return outcome;
}

}  // namespace

ConnectOutcome Connect(Program& program, DeviceMode mode) {
    return Shown(program, ConnectDevice(program.session, mode));
}

ConnectOutcome ConnectApplication(Program& program) {
    return Shown(program, ConnectApplicationMode(program.session));
}

ConnectOutcome ConnectFlash(Program& program) { return Shown(program, ConnectFlashMode(program.session)); }

std::optional<std::string> ReadDeviceVersionText(Program& program) {
    // The zero-filled buffer ends the text after the bytes read, so the string stops at the first
    // zero byte.
    std::array<uint8_t, 256> buffer{};
    if (!ReadMemoryBlock(program.session, kDeviceVersionAddress, kOemVersionLength, buffer.data()))
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(buffer.data()));
}

QuickVersionRead ReadDeviceVersionTextOnce(Program& program) {
    std::array<uint8_t, 256> buffer{};
    QuickVersionRead read;
    read.end = ReadMemoryBlockOnce(program.session, kDeviceVersionAddress, kOemVersionLength, buffer.data());
    // On any other end the text stays empty.
    if (read.end == MemoryRead::Read) read.text = reinterpret_cast<const char*>(buffer.data());
    return read;
}

void RemoveAndRescanBootDevice(Program& program) {
    const Settings& settings = program.settings;
    // The boot device is skipped when its ID begins with "USB" or when RemoveRescan is 0.
    if (settings.BootHWid.compare(0, 3, "USB") == 0 || settings.RemoveRescan == 0) return;
    RemoveMatchingDevices(program.session, settings.BootHWid);
    // Integer halving: a DelayMs of 1001 gives two waits of 500 ms.
    WaitMs(program, settings.DelayMs / 2);
    RescanDeviceTree(program.session);
    WaitMs(program, settings.DelayMs / 2);
}

// Clamping comes before the unsigned conversion, which would otherwise turn -1 into a wait of
// about 4.29 billion ms.
void WaitMs(Program& program, int32_t ms) { WaitWithEvents(program.session, ms < 0 ? 0 : static_cast<uint32_t>(ms)); }

}  // namespace nuv
