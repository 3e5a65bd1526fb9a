// The firmware update's attempts: retries that recover and that run out,
// failed transfers, and the verify-only and erase-only runs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "procedures/firmware_attempts.h"
#include "procedures/firmware_images.h"
#include "procedures/firmware_update.h"
#include "wire/wire_format.h"

namespace nuv {
namespace {

using testing::Bytes;
using testing::DefaultFamilyRun;
using testing::FirmwareImage;
using testing::OldFlash;
using testing::Rule;
using testing::WithVersionCopy;
using Lines = std::vector<std::string>;

constexpr size_t kImageSize = 129024;
const std::string kStart = "Start Load Code Flow(0x002000 ~ 0x01F800).";
const std::string kTotal = "Total Time: # s\n";
const Lines kGood = {"erase", "write", "read", "Compare OK."};
const Lines kBad = {"erase", "write", "read", "Compare Fail.", "Compare Fail. => erase flash"};

Lines RunLines(std::initializer_list<Lines> parts) {
    Lines lines = {kStart};
    for (const Lines& part : parts) lines.insert(lines.end(), part.begin(), part.end());
    lines.push_back(kTotal);
    return lines;
}

// Ends as a failed run does: the range erased again, the boot region and
// the version record untouched, the update left pending, "Failure" alone in
// the log, ExitCode 16.
void ExpectFailedRun(DefaultFamilyRun& run, const Bytes& old) {
    EXPECT_EQ(run.frame.exitCode, 16);
    EXPECT_TRUE(run.Blank(0x2000, kImageSize));
    EXPECT_TRUE(std::equal(old.begin(), old.begin() + 0x2000, run.flash().begin()));
    EXPECT_EQ(run.ResultLog(), Lines{"Failure"});
    EXPECT_EQ(run.Record("FWVer"), std::nullopt);
    EXPECT_EQ(run.Record("FWVerPending"), "OEM-NEW");
    EXPECT_EQ(run.Count(wire::kFinishFlash), 0u);
    EXPECT_EQ(run.frame.operatorMessages.fontColour, colours::kRed);
}

struct RetryCase {
    const char* name;
    int32_t retries;     // PROGRAMFAILRETRY
    int32_t needErase;
    Lines lines;
    bool verified;
};

// The page at 0x4000 does not take its first two program requests.
const RetryCase kRetries[] = {
    {"recovers on the third attempt", 2, 1, RunLines({kBad, kBad, kGood}), true},
    {"runs out after two attempts", 1, 1, RunLines({kBad, kBad}), false},
    {"a negative count still makes one attempt", -1, 1, RunLines({kBad}), false},
    {"without erasing first, only a failed attempt erases", 2, 0,
     RunLines({{"write", "read", "Compare Fail.", "Compare Fail. => erase flash"},
          {"write", "read", "Compare Fail.", "Compare Fail. => erase flash"},
          {"write", "read", "Compare OK."}}),
     true},
};

TEST(FirmwareUpdateAttempts, RetriesRecoverOrRunOut) {
    for (const RetryCase& c : kRetries) {
        SCOPED_TRACE(c.name);
        const Bytes image = FirmwareImage(kImageSize);
        const Bytes old = OldFlash(image);
        DefaultFamilyRun run(image, [](sim::HubConfig& h) {
            h.faults.requestRules.push_back(Rule("PROGRAM @0x4000 #1-2 IGNORE"));
        });
        run.frame.settings.ProgramFailRetry = c.retries;
        run.frame.settings.NeedErase = c.needErase;

        FirmwareUpdate(run.context);

        EXPECT_EQ(run.LinesFromStart(), c.lines);
        if (!c.verified) {
            ExpectFailedRun(run, old);
            continue;
        }
        EXPECT_EQ(run.frame.exitCode, 0);
        const Bytes written = WithVersionCopy(image);
        EXPECT_TRUE(std::equal(written.begin() + 0x2000, written.end(), run.flash().begin() + 0x2000));
    }
}

// A stuck page with the most retries and the longest pauses would go on for
// days and erase the range some two hundred times: the attempts stop once
// they have run past their time budget, a few hours in, and the run fails as
// any other.
TEST(FirmwareUpdateAttempts, AStuckPageStopsOnceTheAttemptsRanPastTheirTimeBudget) {
    const Bytes image = FirmwareImage(kImageSize);
    const Bytes old = OldFlash(image);
    DefaultFamilyRun run(image, [](sim::HubConfig& h) { h.faults.stuckPages = {0x4000}; });
    run.frame.settings.ProgramFailRetry = setting_limits::kProgramFailRetry;
    run.frame.settings.AllHidCommandDelay = setting_limits::kRequestPauseMs;
    run.frame.settings.WriteFlashDataDelay = setting_limits::kRequestPauseMs;
    Clock& clock = run.session.clock;
    const uint32_t started = clock.TickCount();

    FirmwareUpdate(run.context);

    const uint32_t elapsed = clock.TickCount() - started;
    const std::string budgetLine = "The attempts have run longer than their time budget of 4 hours: no further attempt.";
    const size_t attempts = run.Count(wire::kEraseBlocks) / 2;
    ASSERT_GE(attempts, 2u);
    EXPECT_LT(attempts, 10u);
    Lines expected = {kStart};
    for (size_t i = 0; i < attempts; ++i) expected.insert(expected.end(), kBad.begin(), kBad.end());
    expected.push_back(budgetLine);
    expected.push_back(kTotal);
    EXPECT_EQ(run.LinesFromStart(), expected);
    // Every attempt but the last started within the budget, and they take
    // alike long: past it by less than one attempt.
    EXPECT_GT(elapsed, kAttemptsTimeBudgetMs);
    EXPECT_LT(elapsed, kAttemptsTimeBudgetMs / (attempts - 1) * attempts);
    const auto& trace = run.frame.diagnosticTrace.lines;
    EXPECT_NE(std::find(trace.begin(), trace.end(), budgetLine), trace.end());
    ExpectFailedRun(run, old);
}

// A device that went away costs the attempt one request's ten tries and the
// erase after it, instead of every remaining request's.
TEST(FirmwareUpdateAttempts, AnAttemptStopsAtTheFirstRequestThatFailedAllItsTries) {
    const Bytes image = FirmwareImage(kImageSize);
    DefaultFamilyRun run(image, [](sim::HubConfig& h) { h.faults.requestRules.push_back(Rule("PROGRAM #10 UNPLUG")); });

    FirmwareUpdate(run.context);

    EXPECT_EQ(run.LinesFromStart(), (Lines{kStart, "erase", "write", "Compare Fail.", "Compare Fail. => erase flash", kTotal}));
    EXPECT_EQ(run.FailedTransfers(), 20u);
    const auto& traffic = run.rig.hub.traffic().Entries();
    const auto firstFailure = std::find_if(traffic.begin(), traffic.end(), [](const auto& e) { return !e.ok; });
    EXPECT_TRUE(std::none_of(firstFailure, traffic.end(), [](const auto& e) { return e.payload(0) == wire::kReadFlash; }));
    EXPECT_EQ(run.frame.exitCode, 16);
    EXPECT_EQ(run.ResultLog(), Lines{"Failure"});
}

// The page at 0x2400 never takes its programming, and the first read of it
// (the 56-byte read from 0x23F0) is lost on the way: the answer the host
// then fetches is the one before, which here holds the very bytes the image
// has there. Compared as the device's content, it would pass.
TEST(FirmwareUpdateAttempts, AReadWhoseSendFailedIsNeverCompared) {
    Bytes image = FirmwareImage(kImageSize);
    std::fill(image.begin() + 0x23F0 - 56, image.begin() + 0x23F0 + 56, 0x5A);
    std::fill(image.begin() + 0x23F0 + 56, image.begin() + 0x2800, 0xFF);
    DefaultFamilyRun run(image, [](sim::HubConfig& h) {
        h.faults.stuckPages = {0x2400};
        h.faults.requestRules.push_back(Rule("READFLASH @0x2400 #1 FAIL"));
    });

    FirmwareUpdate(run.context);

    EXPECT_EQ(run.LinesFromStart(), RunLines({kBad}));
    EXPECT_EQ(run.frame.exitCode, 16);
}

TEST(FirmwareUpdateAttempts, VerifyOnlyReadsComparesAndDumpsWithoutWriting) {
    const Bytes image = FirmwareImage(kImageSize);
    Bytes updated = OldFlash(image);
    const Bytes written = WithVersionCopy(image);
    std::copy(written.begin() + 0x2000, written.end(), updated.begin() + 0x2000);
    struct Case {
        const char* name;
        Bytes flash;
        Lines lines;
        uint8_t exitCode;
    } cases[] = {
        {"flash holds the image", updated, RunLines({{"read", "Compare OK."}}), 0},
        {"flash differs, read again", OldFlash(image), RunLines({{"read", "Compare Fail."}, {"read", "Compare Fail."}}), 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DefaultFamilyRun run(image, {}, c.flash);
        run.frame.runtime.SwitchMode = 1;
        run.frame.settings.ProgramFailRetry = 1;

        FirmwareUpdate(run.context);

        EXPECT_EQ(run.LinesFromStart(), c.lines);
        EXPECT_EQ(run.frame.exitCode, c.exitCode);
        EXPECT_EQ(run.flash(), c.flash);
        for (uint8_t opcode : {wire::kEraseBlocks, wire::kLoadPageBuffer, wire::kProgramPage})
            EXPECT_EQ(run.Count(opcode), 0u);
        // The dump: the device's first 2 KB as the preparation read them,
        // with the image's version over 0x90, zeros up to 0x2000, then the read-back.
        Bytes dump(kImageSize, 0);
        std::copy_n(c.flash.begin(), 0x800, dump.begin());
        std::copy_n(image.begin() + 0x90, 16, dump.begin() + 0x90);
        std::copy(c.flash.begin() + 0x2000, c.flash.begin() + kImageSize, dump.begin() + 0x2000);
        const std::string file = run.folder.Read("flashbin.000");
        EXPECT_EQ(Bytes(file.begin(), file.end()), dump);
    }
}

// An earlier run's dump beside a failed run would read as this run's
// read-back; a dump that cannot be replaced is said on standard error,
// since under "/S" the trace may never be saved.
TEST(FirmwareUpdateAttempts, VerifyOnlyLeavesNoEarlierDumpAndSaysWhenItCannot) {
    const Bytes image = FirmwareImage(kImageSize);
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "dump locked by another program" : "read fails all its tries");
        DefaultFamilyRun run(image, [&](sim::HubConfig& h) {
            if (!locked) h.faults.requestRules.push_back(Rule("READFLASH FAIL"));
        }, OldFlash(image));
        run.frame.runtime.SwitchMode = 1;
        run.folder.Write("flashbin.000", "an earlier run's dump");
        const std::string dump = run.folder.path() + "flashbin.000";
        if (locked) run.rig.virtualHost.files.Lock(dump);

        FirmwareUpdate(run.context);

        EXPECT_EQ(run.frame.exitCode, 16);
        const std::string& err = run.rig.virtualHost.system.stderrText;
        if (!locked) {
            EXPECT_EQ(run.folder.Exists("flashbin.000"), false);
            EXPECT_EQ(err, "");
            continue;
        }
        EXPECT_NE(err.find("Cannot remove the earlier read-back dump " + dump + " - " + kLockedReason), std::string::npos)
            << err;
        EXPECT_NE(err.find("Cannot write the read-back dump " + dump + " - " + kLockedReason), std::string::npos) << err;
    }
}

struct EraseOnlyCase {
    const char* name;
    int32_t needErase;
    bool blankBefore;          // the range is erased already
    const char* fault;         // a request rule, or none
    Lines lines;
    uint8_t exitCode;
};

const EraseOnlyCase kEraseOnly[] = {
    {"erased and found blank", 1, false, nullptr, RunLines({{"erase", "read", "Compare OK."}}), 0},
    {"an erase that does not take is found", 1, false, "ERASE #1 IGNORE",
     RunLines({{"erase", "read", "Compare Fail.", "Compare Fail. => erase flash"}}), 16},
    {"nothing erased, blank already", 0, true, nullptr, RunLines({{"read", "Compare OK."}}), 0},
    {"nothing erased, not blank", 0, false, nullptr, RunLines({{"read", "Compare Fail.", "Compare Fail. => erase flash"}}), 16},
};

TEST(FirmwareUpdateAttempts, EraseOnlySucceedsOnlyOnABlankRange) {
    for (const EraseOnlyCase& c : kEraseOnly) {
        SCOPED_TRACE(c.name);
        const Bytes image = FirmwareImage(kImageSize);
        Bytes old = OldFlash(image);
        if (c.blankBefore) std::fill(old.begin() + 0x2000, old.end(), 0xFF);
        DefaultFamilyRun run(image, [&](sim::HubConfig& h) {
            if (c.fault) h.faults.requestRules.push_back(Rule(c.fault));
        }, old);
        run.frame.runtime.SwitchMode = 2;
        run.frame.settings.NeedErase = c.needErase;
        run.rig.virtualHost.records.values["SOFTWARE\\NUV\\DRAV\\FWVer"] = "OEM-OLD";

        FirmwareUpdate(run.context);

        EXPECT_EQ(run.LinesFromStart(), c.lines);
        EXPECT_EQ(run.frame.exitCode, c.exitCode);
        EXPECT_EQ(run.Count(wire::kProgramPage), 0u);
        EXPECT_TRUE(run.Blank(0x2000, kImageSize));
        // An erased device holds no firmware: the record no longer names the
        // old one, and the pending record says it still needs an update.
        EXPECT_EQ(run.Record("FWVer"), c.exitCode == 0 ? std::optional<std::string>("") : "OEM-OLD");
        EXPECT_EQ(run.Record("FWVerPending"), "");
        if (c.exitCode != 0) continue;
        const Lines log = run.ResultLog();
        ASSERT_EQ(log.size(), 3u);
        EXPECT_EQ(log.front(), "New OEM Version: \n");
        EXPECT_EQ(log.back(), "Success");
    }
}

}  // namespace
}  // namespace nuv
