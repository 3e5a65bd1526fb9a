// One whole firmware update of a 126 KB image (erase, program, read back,
// compare, hand back) on a simulated hub and the virtual clock: the host's
// CPU time next to the virtual time the run takes, and, with a 1 ms link
// latency, the virtual time next to the floor that the protocol's own
// pauses and transfers set.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "procedures/firmware_update.h"
#include "protocol/device_modes.h"
#include "sim/simulated_host.h"
#include "ui/program.h"
#include "update_images.h"

namespace {

using namespace nuv;
using namespace nuv::bench;

constexpr int kRounds = 20;

// A program connected in flash mode to a fresh default-family hub, its files in a folder of its own.
struct Run {
    Run(const std::vector<uint8_t>& image, uint32_t latencyMs, const std::string& folder)
        : rig(folder), program(rig.host()) {
        sim::HubConfig config = sim::DefaultHubConfig(sim::Family::Default, sim::HubMode::Flash);
        config.flash = OldFlash(image);
        rig.hub.AddDevice(config);
        rig.hub.SetLatency(latencyMs);
        ConnectFlashMode(program.session);
        program.imageStream.bytes = image;
        rig.hub.traffic().Clear();
    }
    uint32_t Now() { return rig.virtualHost.clock.TickCount(); }
    sim::SimulatedHost rig;
    Program program;
};

struct Figures {
    uint32_t virtualMs = 0;
    size_t transfers = 0;
    int exitCode = -1;
};

Figures Update(Run& run) {
    const uint32_t start = run.Now();
    FirmwareUpdate(run.program.procedures);
    return {run.Now() - start, run.rig.hub.traffic().Entries().size(), run.program.exitCode};
}

}  // namespace

int main() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "nuv-bench-firmware-update";
    std::filesystem::create_directories(folder);
    const std::string dir = (folder / "").string();
    const std::vector<uint8_t> image = Image();

    Figures fast;
    double cpu = 0;
    for (int round = 0; round <= kRounds; ++round) {   // round 0 warms up
        Run run(image, 0, dir);
        const double start = CpuSeconds();
        fast = Update(run);
        if (round > 0) cpu += CpuSeconds() - start;
        if (fast.exitCode != 0) {
            std::printf("the update failed with exit code %d\n", fast.exitCode);
            return 1;
        }
    }
    Run slowRun(image, 1, dir);
    const Figures slow = Update(slowRun);
    std::filesystem::remove_all(folder);
    if (slow.exitCode != 0) {
        std::printf("the update over the slow link failed with exit code %d\n", slow.exitCode);
        return 1;
    }

    const double cpuMs = cpu / kRounds * 1e3;
    // On the virtual clock host work costs no time: the run's virtual time
    // without latency is the sum of the pauses and waits the protocol asks for.
    const double floorMs = fast.virtualMs + static_cast<double>(slow.transfers) * 1.0;
    std::printf("image:                          %zu bytes, 0x2000 to 0x%zX written and read back\n", kImageSize,
                kImageSize);
    std::printf("feature reports per update:     %zu\n", fast.transfers);
    std::printf("host CPU per update:            %.2f ms (simulated device included, %d rounds)\n", cpuMs, kRounds);
    std::printf("virtual time, no latency:       %u ms (the protocol's pauses and waits)\n", fast.virtualMs);
    std::printf("virtual time, 1 ms latency:     %u ms\n", slow.virtualMs);
    std::printf("floor, pauses + 1 ms/report:    %.0f ms\n", floorMs);
    std::printf("virtual time / floor:           %.4f\n", slow.virtualMs / floorMs);
    std::printf("host CPU / virtual time (1 ms): %.5f\n", cpuMs / slow.virtualMs);
    return 0;
}
