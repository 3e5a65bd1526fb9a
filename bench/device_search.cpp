// Cost of one device search over MAXSCANDEVICE (256) indexes, done with a
// fresh HID interface set per index and with one set per walk: on the
// simulated hub (virtual milliseconds, with the enumeration cost Wine shows)
// and on the host's own device services (real time).
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/discovery.h"
#include "platform/native_host.h"
#include "sim/simulated_host.h"
#include "ui/program.h"

namespace {

using nuv::InterfaceSetUse;

// Both labels are 19 characters, so the PerWalk label is padded to keep the printed columns
// aligned.
const char* Name(InterfaceSetUse use) {
    return use == InterfaceSetUse::PerIndex ? "fresh set per index" : "one set per walk   ";
}

// Milliseconds elapsed on the steady clock since start, as a fraction.
double WallMs(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Builds a fresh hub with one other interface and two devices, charges enumerationCostMs of
// virtual time per interface set, and prints the virtual ms, the sets built, the real computing
// time and the devices matched.
void SimulatedSearch(InterfaceSetUse use, uint32_t enumerationCostMs) {
    nuv::sim::SimulatedHost rig;
    rig.hub.SetEnumerationCost(enumerationCostMs);
    rig.hub.AddOtherInterface({});
    rig.hub.AddDevice({});
    rig.hub.AddDevice({});
    nuv::Program program(rig.host());
    // Ticks are unsigned; the difference is the virtual time the search alone took.
    const uint32_t startTick = rig.virtualHost.clock.TickCount();
    const auto start = std::chrono::steady_clock::now();
    nuv::OpenMatchingDevices(program.session, {0xFF83, 0x80}, nuv::ProductIdFilter::Applies, use);
    const double wall = WallMs(start);
    std::printf("  %s  %6u virtual ms  %4u interface sets  %8.3f ms of computing  %u found\n", Name(use),
                rig.virtualHost.clock.TickCount() - startTick, rig.hub.HidSetBuilds(), wall,
                program.session.deviceTable.MatchedCount);
    // Closes what the search opened before the rig and program are destroyed.
    nuv::CloseAllDevices(program.session);
}

// On the host's own services there is no virtual clock, so only wall time is printed.
void NativeSearch(InterfaceSetUse use) {
    std::unique_ptr<nuv::NativeHost> native = nuv::MakeNativeHost({}, std::nullopt);
    nuv::Program program(native->host());
    const auto start = std::chrono::steady_clock::now();
    nuv::OpenMatchingDevices(program.session, {0xFF83, 0x80}, nuv::ProductIdFilter::Applies, use);
    const double wall = WallMs(start);
    std::printf("  %s  %10.3f ms  %u found\n", Name(use), wall, program.session.deviceTable.MatchedCount);
    nuv::CloseAllDevices(program.session);
}

}  // namespace

int main() {
    constexpr uint32_t kWineEnumerationMs = 3;
    std::printf("One search of 256 indexes on the simulated hub (%u ms per interface set):\n",
                kWineEnumerationMs);
    // Each call builds its own rig, so the second search does not inherit the first one's open
    // devices or set count.
    SimulatedSearch(InterfaceSetUse::PerIndex, kWineEnumerationMs);
    SimulatedSearch(InterfaceSetUse::PerWalk, kWineEnumerationMs);
    std::printf("One search of 256 indexes on the host's device services:\n");
    NativeSearch(InterfaceSetUse::PerIndex);
    NativeSearch(InterfaceSetUse::PerWalk);
    return 0;
}
