// The whole program on the simulated hub: the default unattended update from
// start to exit, as a user starts it ("/S" beside its image), timed from
// outside the process.
//
// (a) On the virtual clock: the host CPU time of the whole run, and the
//     virtual time it covers, with and without a 1 ms link latency.
// (b) On real time with a 1 ms link latency: the wall time next to its floor,
//     the virtual duration of the same run (every pause, sleep, wait and
//     timer interval the program takes, plus 1 ms per transfer), and the
//     process's CPU time meanwhile: waits that block cost next to nothing.
//
//   bench_unattended_update [virtual-rounds]   (default 10; one real-time run)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_images.h"
#include "e2e/e2e_run.h"

namespace {

using namespace nuv::testing;

struct Figures {
    double wallMs = 0;
    double cpuMs = 0;
    double virtualMs = 0;   // 0 on real time
};

// "simulation: ... after 17101 ms of virtual time"
double VirtualMs(const std::string& errors) {
    const size_t end = errors.rfind(" ms of virtual time");
    if (end == std::string::npos) return 0;
    const size_t start = errors.rfind(' ', end - 1) + 1;
    return std::atof(errors.substr(start, end - start).c_str());
}

// One default update on a fresh copy of the old flash; stops the bench if the
// run did not end with a verified update.
Figures RunOnce(E2eRun& run, const Bytes& image, const Bytes& old, int latencyMs, bool virtualTime) {
    run.Write("hub/flash.img", old);
    run.Write("hub/hub.ini", "[SIMULATION]\nLATENCY=" + std::to_string(latencyMs) +
                                 "\n[DEVICE1]\nFAMILY=DEFAULT\nFLASHFILE=flash.img\n");
    std::vector<std::string> args{"/S", "--simulate=" + run.folder.Path("hub/hub.ini")};
    if (virtualTime) args.push_back("--virtual-time");
    const ProgramRun result = RunPlacedProgram(run.folder.path(), args, run.stateHome());
    if (!result.started || result.exitCode != 0 || run.Read("hub/flash.img") != Patched(old, {Written(image)})) {
        std::fprintf(stderr, "the update did not take (exit code %u): %s\n", result.exitCode,
                     result.standardError.c_str());
        std::exit(1);
    }
    return {result.wallMs, result.cpuMs, virtualTime ? VirtualMs(result.standardError) : 0};
}

// What a sleep of 1 ms really takes on this host: each transfer of the
// simulated link is one, and each overshoots by the host's timer slack.
double HostSleepOf1Ms() {
    constexpr int kSleeps = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSleeps; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kSleeps;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    E2eRun run;
    const Bytes image = Firmware("SH1.10");
    const Bytes old = OldFlash(image, "SH1.05");
    run.Write("fw.bin", image);
    std::printf("The default unattended update of %zu bytes, started as \"NUVDravFlasher /S\" (%s)\n\n", image.size(),
                BuiltProgramFile().c_str());

    std::vector<double> cpu, wall;
    double virtualNoLatency = 0;
    for (int round = 0; round < rounds; ++round) {
        const Figures f = RunOnce(run, image, old, 0, true);
        cpu.push_back(f.cpuMs);
        wall.push_back(f.wallMs);
        virtualNoLatency = f.virtualMs;
    }
    const Figures floor = RunOnce(run, image, old, 1, true);
    std::printf("(a) virtual time, %d runs (median, min..max)\n", rounds);
    std::printf("    process CPU time        %8.1f ms  (%.1f..%.1f)\n", Median(cpu),
                *std::min_element(cpu.begin(), cpu.end()), *std::max_element(cpu.begin(), cpu.end()));
    std::printf("    wall time               %8.1f ms  (%.1f..%.1f)\n", Median(wall),
                *std::min_element(wall.begin(), wall.end()), *std::max_element(wall.begin(), wall.end()));
    std::printf("    virtual time covered    %8.0f ms  without link latency\n", virtualNoLatency);
    std::printf("                            %8.0f ms  with 1 ms per transfer (CPU %.1f ms)\n\n", floor.virtualMs,
                floor.cpuMs);

    const Figures real = RunOnce(run, image, old, 1, false);
    const double transfers = floor.virtualMs - virtualNoLatency;
    const double sleep1 = HostSleepOf1Ms();
    const double hostFloor = virtualNoLatency + transfers * sleep1;
    std::printf("(b) real time, 1 ms link latency\n");
    std::printf("    wall time               %8.0f ms\n", real.wallMs);
    std::printf("    floor                   %8.0f ms  = %.0f ms pauses, sleeps, waits and timer intervals\n",
                floor.virtualMs, virtualNoLatency);
    std::printf("                                         + %.0f transfers of 1 ms\n", transfers);
    std::printf("    wall / floor            %8.3f      (%+.0f ms)\n", real.wallMs / floor.virtualMs,
                real.wallMs - floor.virtualMs);
    std::printf("    a 1 ms sleep here takes %8.3f ms, so the transfers alone take %.0f ms;\n", sleep1,
                transfers * sleep1);
    std::printf("    wall / that floor       %8.3f      (%+.0f ms)\n", real.wallMs / hostFloor,
                real.wallMs - hostFloor);
    std::printf("    process CPU time        %8.1f ms  = %.2f %% of the wall time\n", real.cpuMs,
                100.0 * real.cpuMs / real.wallMs);
    return 0;
}
