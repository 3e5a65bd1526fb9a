/*
 * Lists the moments at which a simulated device is unplugged and tries each moment with two runs.
 * InterruptionPoints builds firmware points over the default family's update range and parameter
 * points over a fixed byte count, thinning each series with Sampled; each point carries one hub
 * fault rule. TryPoint runs the update under that rule, then runs it again on the flash and
 * version records the first run left. It judges both runs and prefixes each problem with the run
 * it came from.
 */
#include "reliability/interruptions.h"

#include <cstdio>

#include "reliability/fault_schedule.h"
#include "reliability/run_verdict.h"

namespace nuv::reliability {

namespace {

constexpr uint32_t kSceneSeed = 12;
constexpr uint32_t kPageSize = 1024;
constexpr uint32_t kReadChunk = 56;
constexpr uint32_t kParameterBytes = 200;

// Whether the n-th of count (from 1) is in a sample of every sample-th and the last.
bool Sampled(uint32_t n, uint32_t count, uint32_t sample) { return (n - 1) % sample == 0 || n == count; }

// What the firmware update reads before it writes: the vector table, the
// OEM version and the old version in the version copy slot.
bool ReadBeforeWriting(uint32_t address) {
    // Ranges are half-open: 0x7FF counts as read before writing, 0x800 does not.
    return address < 0x800 || (address >= 0x3100 && address < 0x3120) || (address >= 0x1F7E0 && address < 0x1F7F0);
}

// One-field and two-field formats share this helper: b defaults to 0 and is ignored when the
// format has one field, and text past 95 characters is cut off.
std::string Format(const char* format, uint32_t a, uint32_t b = 0) {
    char text[96];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(a), static_cast<unsigned>(b));
    return text;
}

class PointList {
public:
    void Add(const char* group, std::string name, std::string rule, bool parameters = false) {
        points.push_back({group, std::move(name), std::move(rule), parameters});
    }
    std::vector<InterruptionPoint> points;
};

void AddFirmwarePoints(PointList& list, uint32_t sample) {
    const FlashRange range = UpdateRangeOf(DeviceFamily::Default);
    list.Add("erase", "during the erase", "ERASE #1 UNPLUG");
    list.Add("erase", "right after the erase", "ERASE #1 THENUNPLUG");
    // Integer division drops a trailing partial page; a 126 KB range gives 126 pages, numbered
    // from 1, with page p at start + (p - 1) * 1024.
    const uint32_t pages = (range.end - range.start) / kPageSize;
    for (uint32_t page = 1; page <= pages; ++page) {
        if (!Sampled(page, pages, sample)) continue;
        list.Add("programming", Format("after page %u (0x%05X) was programmed", page, range.start + (page - 1) * kPageSize),
                 "PROGRAM #" + std::to_string(page) + " THENUNPLUG");
    }
    // A read-back request is picked by a byte of it that nothing read before.
    const uint32_t reads = (range.end - range.start + kReadChunk - 1) / kReadChunk;
    // reads rounds up: a 112-byte range gives 2 requests, and 113 bytes give 3.
    for (uint32_t read = 0; read < reads; ++read) {
        // The stride scales the sample, so with sample 1 only requests 1, 17, 33 and so on, and
        // the last, are kept.
        if (!Sampled(read + 1, reads, sample * kReadBackStride)) continue;
        const uint32_t start = range.start + read * kReadChunk;
        // byte walks from the chunk's start past the addresses that ReadBeforeWriting marks,
        // stopping at the chunk's last byte at the latest.
        uint32_t byte = start;
        while (byte < start + kReadChunk - 1 && ReadBeforeWriting(byte)) ++byte;
        list.Add("read-back", Format("during read-back request %u (0x%05X)", read + 1, start),
                 Format("READFLASH @0x%X #1 UNPLUG", byte));
    }
    list.Add("hand-back", "during the finishing request", "FINISH UNPLUG");
    list.Add("hand-back", "right after the finishing request", "FINISH THENUNPLUG");
    list.Add("hand-back", "during the reconnection in application mode", "HANDSHAKE #2 UNPLUG");
}

void AddParameterPoints(PointList& list, uint32_t sample) {
    const char* group = "parameter update";
    list.Add(group, "during the request for the parameter area", "PARAMETER #1 UNPLUG", true);
    // WRITEMEMORY #n counts per-byte requests; with sample 50, bytes 1, 51, 101, 151 and 200 are
    // kept.
    for (uint32_t byte = 1; byte <= kParameterBytes; ++byte)
        if (Sampled(byte, kParameterBytes, sample)) list.Add(group, Format("during the write of byte %u", byte), Format("WRITEMEMORY #%u UNPLUG", byte), true);
    list.Add(group, "during the save to eFlash", "PARAMETER #2 UNPLUG", true);
    list.Add(group, "right after the save to eFlash", "PARAMETER #2 THENUNPLUG", true);
    for (uint32_t byte = 1; byte <= kParameterBytes; ++byte)
        if (Sampled(byte, kParameterBytes, sample)) list.Add(group, Format("during the read-back of byte %u", byte), Format("READMEMORY #%u UNPLUG", byte), true);
}

void AddProblems(std::vector<std::string>& to, const std::vector<std::string>& problems, const char* prefix) {
    for (const std::string& problem : problems) to.push_back(prefix + problem);
}

}  // namespace

std::vector<InterruptionPoint> InterruptionPoints(uint32_t sample) {
    PointList list;
    // Sample 0 becomes 1, so Sampled never takes a remainder by zero.
    sample = sample == 0 ? 1 : sample;
    AddFirmwarePoints(list, sample);
    AddParameterPoints(list, sample);
    return list.points;
}

PointOutcome TryPoint(const InterruptionPoint& point, const std::string& folder) {
    // Every point uses the same seed; the parameters flag chooses the parameter scene over the
    // default family's firmware scene.
    const UpdateScene scene =
        point.parameters ? MakeParameterScene(kSceneSeed) : MakeScene(DeviceFamily::Default, kSceneSeed);
    const std::string config = ConfigText(scene, {});
    PointOutcome outcome;

    IniText pulled;
    pulled.Set("DEVICE1", "FAULT1", point.rule);
    outcome.interrupted = RunProgramInFolder(folder, SilentUpdate(HubText(scene, pulled), config, scene.image, scene.flashBefore));
    AddProblems(outcome.problems, JudgeUpdateRun(scene, outcome.interrupted).problems, "interrupted run: ");

    // Plugged in again, a device whose firmware update was cut short starts
    // in flash mode; one cut short in its parameter update starts its
    // application firmware.
    IniText pluggedIn;
    pluggedIn.Set("DEVICE1", "MODE", point.parameters ? "APPLICATION" : "FLASH");
    // The second run starts from the flash the interrupted run left and gets its version records,
    // so it finds the device as the cut left it.
    RunSetup second = SilentUpdate(HubText(scene, pluggedIn), config, scene.image, outcome.interrupted.flash);
    second.records = outcome.interrupted.records;
    outcome.second = RunProgramInFolder(folder, second);
    AddProblems(outcome.problems, JudgeRecovery(scene, 0, outcome.second).problems, "second run: ");
    return outcome;
}

}  // namespace nuv::reliability
