// The device-services record (--record=FILE) and its replay (REPLAY=FILE):
// the host CPU one report costs the recording, the CPU and the record's size
// of a whole 126 KB firmware update recorded, and the CPU of replaying it.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/virtual/virtual_clock.h"
#include "procedures/firmware_update.h"
#include "protocol/device_modes.h"
#include "sim/call_record_writer.h"
#include "sim/recording_services.h"
#include "sim/replay_services.h"
#include "sim/simulated_host.h"
#include "ui/program.h"
#include "update_images.h"

namespace {

using namespace nuv;
using namespace nuv::bench;

// Each update loop below runs kRounds + 1 rounds, and round 0 is a warm-up that is left out of the
// sums, so dividing a sum by kRounds gives the mean of the timed rounds.
constexpr int kRounds = 20;
// Reports per ReportsCpu pass; i alternates even and odd, so 1000000 reports are 500000 sets and
// 500000 fetches.
constexpr int kReports = 1000000;

// Services that answer at once, so that only the recording's own work is timed.
class InstantHid : public NullHidServices {
public:
    // Answers without reading the report, so a set costs only the call and whatever wraps it.
    bool SetFeature(DeviceHandle, const uint8_t*, uint32_t) override { return true; }
    // Writes one byte into the caller's buffer; in ReportsCpu that buffer is reused, so every set
    // after the first fetch carries 0x42 at index 5.
    bool GetFeature(DeviceHandle, uint8_t* report, uint32_t) override {
        report[5] = 0x42;
        return true;
    }
};

// Sets and fetches alternating, as the page loops make them.
double ReportsCpu(HidServices& hid) {
    // The report starts with six fixed bytes and the rest is zero; its 64 bytes are the length
    // passed to every call through sizeof.
    uint8_t report[64] = {0x00, 0xC1, 0x00, 0x24, 0x00, 0x3A};
    const double start = CpuSeconds();
    for (int i = 0; i < kReports; ++i) {
        // Byte 6 takes the low 8 bits of i, so consecutive reports differ: i = 257 puts 1 there.
        report[6] = static_cast<uint8_t>(i);
        // Even i sets and odd i fetches, starting with a set, all on handle 7; the results are
        // ignored because only the cost is wanted.
        if (i % 2 == 0) hid.SetFeature(7, report, sizeof report);
        else hid.GetFeature(7, report, sizeof report);
    }
    // CpuSeconds reads std::clock, so the figure is process CPU time and leaves out time spent
    // waiting.
    return CpuSeconds() - start;
}

// A program in flash mode on a default-family hub updates a 126 KB image;
// the program's device calls go through `through` when given.
struct Update {
    // The member initialisers run in declaration order, so rig exists before program is built from
    // rig.host(); the device's flash starts as OldFlash(image), and the update reads the same
    // image from program.imageStream.
    Update(const std::string& folder, const std::vector<uint8_t>& image) : rig(folder), program(rig.host()) {
        sim::HubConfig config = sim::DefaultHubConfig(sim::Family::Default, sim::HubMode::Flash);
        config.flash = OldFlash(image);
        rig.hub.AddDevice(config);
        program.imageStream.bytes = image;
    }
    // Connects in flash mode, then runs the update; main treats any exit code but 0 as a failed
    // run.
    int Run() {
        ConnectFlashMode(program.session);
        FirmwareUpdate(program.procedures);
        return program.exitCode;
    }
    sim::SimulatedHost rig;
    Program program;
};

// Binary mode keeps the bytes as written; a file that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "nuv-bench-call-record";
    std::filesystem::create_directories(folder);
    // Appending an empty path component gives a trailing separator, so dir + "record.txt" lands
    // inside the folder.
    const std::string dir = (folder / "").string();
    const std::string recordPath = dir + "record.txt";
    const std::vector<uint8_t> image = Image();
    std::ostringstream errors;

    // (1) One report through the recording, against the same report without it.
    InstantHid instant;
    VirtualClock clock;
    double bare = 0, recorded = 0;
    for (int round = 0; round < 3; ++round) {
        bare += ReportsCpu(instant);
        // A fresh writer each round on reports.txt, stamped from a separate VirtualClock, so the
        // recording does its full work while the host answers at once.
        sim::CallRecordWriter writer(dir + "reports.txt", clock, sim::RecordClock::Virtual, errors);
        writer.Open();
        sim::RecordingHidServices recording(instant, writer);
        recorded += ReportsCpu(recording);
    }
    // The three rounds are summed, so the extra cost is averaged over them: recorded 0.9 s and
    // bare 0.3 s give (0.6 / 3 / 1000000) s, which is 0.2 us per report.
    const double perReportUs = (recorded - bare) / 3 / kReports * 1e6;

    // (2) A whole update, plain and recorded.
    double plainCpu = 0, recordedCpu = 0;
    for (int round = 0; round <= kRounds; ++round) {   // round 0 warms up
        // The same update without recording, built fresh, as the baseline for the recorded run.
        Update plain(dir, image);
        double start = CpuSeconds();
        const int plainCode = plain.Run();
        if (round > 0) plainCpu += CpuSeconds() - start;

        Update update(dir, image);
        start = CpuSeconds();
        int code = 0;
        {
            // The braces end the writer's life inside the timed span, so its teardown counts too;
            // its stamps come from the rig's own virtual clock, so they follow simulated time.
            sim::CallRecordWriter writer(recordPath, update.rig.virtualHost.clock, sim::RecordClock::Virtual,
                                         errors);
            writer.Open();
            sim::RecordingServices recording(update.rig.hub.services(), writer);
            // From here the program's device calls go through the recording, which passes them on
            // to the hub's services.
            update.rig.AnswerWith(recording.services());
            code = update.Run();
            writer.Finish();
            // Points the rig back at the hub before the recording object goes out of scope at the
            // closing brace, so the rig does not keep a path to it.
            update.rig.AnswerWith(update.rig.hub.services());
        }
        if (round > 0) recordedCpu += CpuSeconds() - start;
        // errors is shared by every writer and never cleared, so any message from any round stops
        // the benchmark.
        if (plainCode != 0 || code != 0 || !errors.str().empty()) {
            std::printf("the update failed: exit codes %d and %d %s\n", plainCode, code, errors.str().c_str());
            return 1;
        }
    }
    // Every round wrote the same path, so this reads the record of the last round.
    const std::string text = ReadAll(recordPath);
    sim::CallRecord record;
    std::string error;
    if (!sim::ParseCallRecord(text, record, error)) {
        std::printf("the record does not read back: %s\n", error.c_str());
        return 1;
    }
    // rfind(prefix, 0) == 0 is a prefix test, so only calls whose text starts with a
    // feature-report call are counted.
    const size_t reports = static_cast<size_t>(std::count_if(record.calls.begin(), record.calls.end(), [](const auto& c) {
        return c.call.rfind("hid SetFeature", 0) == 0 || c.call.rfind("hid GetFeature", 0) == 0;
    }));

    // (3) The update replayed from the record: reading it and answering every call.
    double replayCpu = 0;
    for (int round = 0; round <= kRounds; ++round) {
        Update update(dir, image);
        const double start = CpuSeconds();
        sim::CallRecord read;
        // Reading and parsing the file fall inside the timed span, as the printed replay line
        // says.
        sim::ParseCallRecord(ReadAll(recordPath), read, error);
        sim::ReplayServices replay(read, recordPath, update.rig.virtualHost.clock);
        update.rig.AnswerWith(replay.services());
        const int code = update.Run();
        if (round > 0) replayCpu += CpuSeconds() - start;
        // An empty Difference means the replay answered every call the run made from the record.
        if (code != 0 || !replay.replay().Difference().empty()) {
            std::printf("the replay differed: exit code %d, %s\n", code, replay.replay().Difference().c_str());
            return 1;
        }
        // Points the rig back at the hub before replay is destroyed at the end of the round.
        update.rig.AnswerWith(update.rig.hub.services());
    }
    // The record's text is already held in text, so the folder can go before the figures are
    // printed.
    std::filesystem::remove_all(folder);

    std::printf("recording, per report (set or fetch, 64 bytes): %.3f us (%d reports, 3 rounds)\n", perReportUs,
                kReports);
    std::printf("update: calls recorded:          %zu, of them feature reports %zu\n", record.calls.size(), reports);
    std::printf("update: record size:             %zu bytes (%.1f bytes per call)\n", text.size(),
                static_cast<double>(text.size()) / static_cast<double>(record.calls.size()));
    std::printf("update: host CPU, plain:         %.2f ms (simulated device included, %d rounds)\n",
                plainCpu / kRounds * 1e3, kRounds);
    // The extra CPU per feature report is (recordedCpu - plainCpu) / kRounds / reports, scaled to
    // microseconds.
    std::printf("update: host CPU, recorded:      %.2f ms (+%.3f us per feature report)\n",
                recordedCpu / kRounds * 1e3, (recordedCpu - plainCpu) / kRounds / static_cast<double>(reports) * 1e6);
    std::printf("update: replay CPU:              %.2f ms (reading the record included)\n", replayCpu / kRounds * 1e3);
    return 0;
}
