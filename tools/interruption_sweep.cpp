// Unplugs the device at every point of a 126 KB firmware update and of a
// parameter update in turn, and checks that a second run completes each.
// Prints the points tried and recovered; exits 1 if any did not recover.
//
//   interruption_sweep [--sample=N]                every page and parameter byte (N: every N-th and the last)
//   interruption_sweep [--sample=N] --point=I [--keep]   replay point I of that sweep
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "reliability/interruptions.h"

namespace {

using namespace nuv::reliability;

// Builds the list of interruption points for the chosen sample step, then either replays one of
// them or sweeps them all. TryPoint tries each point in its own run folder, named after the
// point's index. The outcome holds the interrupted run, the second run and any problems, and an
// empty problem list means the point recovered. The sweep tallies points per group in the order
// the groups first appear and prints a table with the exit codes of the interrupted runs. It ends
// with a replay command for each point that did not recover; exit 0 means all recovered, 1 that
// some did not, 2 a bad argument or index.
struct Options {
    // Step between tried points; 1 tries every one. A replay must be given the same value, since
    // point indices come from the list InterruptionPoints builds for that step.
    uint32_t sample = 1;
    // Set only by --point=. Its presence, not its value, chooses a replay over a sweep, so
    // --point=0 replays the first point.
    std::optional<uint32_t> point;
    bool keep = false;
};

// Tests name as a prefix (rfind at position 0) and parses the rest as decimal. Non-digit text is
// not rejected: --sample=abc stores 0 and --sample=5x stores 5.
bool Number(const std::string& arg, const std::string& name, uint32_t& value) {
    if (arg.rfind(name, 0) != 0) return false;
    value = static_cast<uint32_t>(std::strtoul(arg.c_str() + name.size(), nullptr, 10));
    return true;
}

bool ReadOptions(int argc, char* argv[], Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        uint32_t point = 0;
        // --sample= writes straight into the options, while --point= goes through a local so the
        // optional is engaged only when the switch appears. A repeated switch keeps its last
        // value.
        if (Number(arg, "--sample=", options.sample)) continue;
        if (Number(arg, "--point=", point)) {
            options.point = point;
        } else if (arg == "--keep") {
            options.keep = true;
        } else {
            std::cerr << "interruption_sweep: unknown argument " << arg << "\n"
                      << "usage: interruption_sweep [--sample=N] [--point=I [--keep]]\n";
            return false;
        }
    }
    return true;
}

void ShowRun(const char* what, const RunRecord& run) {
    std::cout << "--- " << what << ": exit " << run.exitCode << "\n" << run.errors;
    // Only the last of the run's result logs is shown.
    if (!run.resultLogs.empty()) std::cout << "--- its result log\n" << run.resultLogs.back();
}

int Replay(const std::vector<InterruptionPoint>& points, uint32_t index, bool keep) {
    // An index past the end exits 2, the same code as a bad argument, which keeps 1 for a point
    // that did not recover.
    if (index >= points.size()) {
        std::cerr << "interruption_sweep: there are " << points.size() << " points\n";
        return 2;
    }
    const InterruptionPoint& point = points[index];
    // The folder is named by the point's index, so a replay uses the same name the sweep used for
    // that point.
    RunFolder folder("interruption-" + std::to_string(index));
    const PointOutcome outcome = TryPoint(point, folder.path());
    std::cout << "Point " << index << ": " << point.group << ", " << point.name << " (FAULT1=" << point.rule << ")\n";
    ShowRun("interrupted run", outcome.interrupted);
    ShowRun("second run", outcome.second);
    for (const std::string& problem : outcome.problems) std::cout << "  " << problem << "\n";
    std::cout << (outcome.problems.empty() ? "recovered\n" : "NOT RECOVERED\n");
    // Keep is called before the folder goes out of scope, and the message names its path for
    // inspection.
    if (keep) {
        folder.Keep();
        std::cout << "--- files of the second run kept in " << folder.path() << "\n";
    }
    return outcome.problems.empty() ? 0 : 1;
}

struct GroupTally {
    uint32_t tried = 0;
    uint32_t recovered = 0;
    // Maps each exit code of an interrupted run to how many points gave it; the map keeps the
    // codes in ascending order for the printed list.
    std::map<uint32_t, uint32_t> firstExits;
};

int Sweep(const std::vector<InterruptionPoint>& points, const Options& options, const std::string& self) {
    const auto start = std::chrono::steady_clock::now();
    // Group names in first-seen order, since iterating the map would sort them by name.
    std::vector<std::string> order;
    std::map<std::string, GroupTally> groups;
    std::vector<uint32_t> failed;
    for (uint32_t i = 0; i < points.size(); ++i) {
        const InterruptionPoint& point = points[i];
        RunFolder folder("interruption-" + std::to_string(i));
        const PointOutcome outcome = TryPoint(point, folder.path());
        // Checked before operator[] below, which would create the entry and hide that the group is
        // new.
        if (!groups.count(point.group)) order.push_back(point.group);
        GroupTally& group = groups[point.group];
        ++group.tried;
        ++group.firstExits[outcome.interrupted.exitCode];
        if (outcome.problems.empty()) {
            ++group.recovered;
            continue;
        }
        failed.push_back(i);
        std::cout << "point " << i << " (" << point.group << ", " << point.name << "):";
        for (const std::string& problem : outcome.problems) std::cout << " " << problem << ";";
        // endl flushes, so each failing point shows while the sweep is still running.
        std::cout << std::endl;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

    std::printf("Interruption at every point of a 126 KB firmware update and a 200-byte parameter update\n"
                "(series sampled every %u, read-back every %u); a second run must complete each.\n",
                options.sample, options.sample * kReadBackStride);
    std::printf("  %-18s %7s %10s   %s\n", "unplugged", "tried", "recovered", "exit codes of the interrupted runs");
    uint32_t tried = 0, recovered = 0;
    for (const std::string& name : order) {
        const GroupTally& group = groups[name];
        std::string exits;
        for (const auto& [code, count] : group.firstExits)
            exits += (exits.empty() ? "" : ", ") + std::to_string(code) + " x" + std::to_string(count);
        std::printf("  %-18s %7u %10u   %s\n", name.c_str(), group.tried, group.recovered, exits.c_str());
        tried += group.tried;
        recovered += group.recovered;
    }
    std::printf("  %-18s %7u %10u\n", "all points", tried, recovered);
    std::printf("Took %.1f s\n", took.count());
    // Each failure gets a command with this program's own path and the same --sample, which makes
    // the index name the same point again.
    for (uint32_t i : failed) std::cout << "NOT RECOVERED point " << i << ": " << self << " --sample=" << options.sample
                  << " --point=" << i << "\n";
    return failed.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    Options options;
    // Bad arguments exit 2 before any point is built.
    if (!ReadOptions(argc, argv, options)) return 2;
    const std::vector<InterruptionPoint> points = InterruptionPoints(options.sample);
    if (options.point) return Replay(points, *options.point, options.keep);
    return Sweep(points, options, argv[0]);
}
