// What a run did, gathered as it happens for the machine-readable run
// report: the image, the device, the time each step took and how often it
// was tried, and the transfers that failed. Gathering costs a few counters;
// the report itself is written only when the command line asks for it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace nuv {

enum class ReportStep : uint8_t { Search, ModeSwitch, Erase, Write, ReadBack, Compare, HandBack };

inline constexpr std::array<std::string_view, 7> kReportStepNames = {
    "search", "mode switch", "erase", "write", "read-back", "compare", "hand-back"};

// One step's tally over the whole run: a step tried again (a failed attempt,
// a docked unit after the last) adds its time and its attempt.
struct StepTally {
    uint32_t attempts = 0;
    uint32_t failures = 0;
    uint64_t durationMs = 0;
    bool running = false;
    uint32_t startedAt = 0;
};

struct ImageFacts {
    std::string path;
    int64_t size = 0;
    std::string sha256;                 // lower-case hex
    std::string versionText;
    std::string layout;                 // "126 KB", "190 KB", "fixed position", "1 KB block", "other"
    std::optional<int> checksumRow;     // the start-up checksum row the image was held to
};

struct DeviceFacts {
    bool matched = false;               // an interface matched the wanted usage
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t versionNumber = 0;
    std::optional<int32_t> chipClass;
    std::optional<int32_t> revision;    // the board revision of the hardware ID, when read
    std::string hardwareId;             // the hardware ID whose revision was read
    std::vector<std::string> hardwareIds;   // that device node's whole list
    std::optional<std::string> versionBefore;
    std::optional<std::string> versionAfter;   // only after a verified write
};

struct RunReport {
    uint32_t startTick = 0;
    LocalTime startUtc;
    std::optional<ImageFacts> image;
    DeviceFacts device;
    std::array<StepTally, kReportStepNames.size()> steps{};
    uint64_t transferRetries = 0;                  // failed transfer attempts that were tried again
    uint64_t refusedAnswers = 0;                   // answers that did not repeat their request (stale, garbled)
    std::map<std::string, uint64_t> failedRequests;   // transfers that failed all their attempts, by kind
    int lastRequestOpcode = -1;                    // byte 1 of the last report sent, which an answer answers
    std::optional<std::string> resultLogPath;      // the result log this run wrote or tried to write
    bool resultLogWritten = false;
    std::optional<std::string> versionRecord;      // the value written to FWVer
    bool versionRecordWritten = false;
    // Set only in a run that a record answers (a replay): the most any call
    // came later than recorded so far, read when the report is written.
    std::function<uint32_t()> replayMaxLatenessMs;

    // A unit's own facts start afresh when the run begins anew for a unit (a
    // start-up run, a docked unit taken up), as its exit code does: no unit's
    // outcome may stand beside another unit's chip, revision, versions,
    // result log or version record. What discovery noted of the interface
    // last matched stays: that is the unit at hand. The image goes with the
    // image armed (a start-up run clears both); the steps and the transfers
    // are the run's.
    void BeginUnit();

    void BeginStep(ReportStep step, uint32_t tick);
    // A step that was not begun is not counted.
    void EndStep(ReportStep step, uint32_t tick, bool succeeded);
    // At the run's end: a step still running counts as failed, up to now.
    void EndRunningSteps(uint32_t tick);
};

// Runs one step and tallies it: `step()` returns whether it succeeded.
template <typename Step>
bool TimedStep(RunReport& report, Clock& clock, ReportStep which, Step&& step) {
    report.BeginStep(which, clock.TickCount());
    const bool succeeded = step();
    report.EndStep(which, clock.TickCount(), succeeded);
    return succeeded;
}

}  // namespace nuv
