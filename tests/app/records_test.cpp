/*
 * Checks what a run leaves behind: the result log, named from the clock and holding one CRLF-ended
 * line per operator message, the Mesaage.log trace, the read-back dump, and the FWVer,
 * FWVerPending and FWVerPendingBoard values in the fixture's record store. Failures are staged
 * through the virtual host with a missing or read-only folder, a nearly full disk or a refusing
 * key. Each test then checks where the failure appears: in operator messages, in the diagnostic
 * trace or on standard error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <system_error>
#include <string>
#include <vector>

#include "app/exit_code.h"
#include "app/frame_fixture.h"
#include "app/readback_dump.h"
#include "app/result_log.h"
#include "app/version_record.h"

namespace nuv {
namespace {

using testing::FrameFixture;

TEST(ResultLog, NameComesFromTheLocalTime) {
    // Year, month, day, hour, minute and second, each zero-padded, so 2027-1-2 03:04:05 gives
    // 20270102030405.
    EXPECT_EQ(ResultLogName({2026, 12, 9, 16, 5, 9}), "NUVDRAVlog20261209160509.txt");
    EXPECT_EQ(ResultLogName({2027, 1, 2, 3, 4, 5}), "NUVDRAVlog20270102030405.txt");
}

TEST(ResultLog, HoldsTheOperatorMessagesWithCrLf) {
    FrameFixture f;
    f.virtualHost.clock.SetStartTime({2026, 12, 9, 16, 5, 9});
    LineLog& messages = f.frame.operatorMessages;
    messages.Clear();
    messages.Append("New OEM Version: 1.2\n");
    messages.Append("");
    // Each message gets CRLF added even when it already ends in a newline, an empty one becomes a
    // bare CRLF, and the 8-bit byte passes unchanged.
    messages.Append("caf\xE9 Success");
    SaveResultLog(f.frame);
    EXPECT_EQ(f.folder.Read("NUVDRAVlog20261209160509.txt"),
              "New OEM Version: 1.2\n\r\n\r\ncaf\xE9 Success\r\n");
}

TEST(ResultLog, SecondSaveInTheSameSecondReplacesTheFirst) {
    FrameFixture f;
    f.virtualHost.clock.SetStartTime({2026, 12, 9, 16, 5, 9});
    LineLog& messages = f.frame.operatorMessages;
    messages.Clear();
    messages.Append("first run with a longer line");
    SaveResultLog(f.frame);
    // Still within second 09, so the name is the same and the shorter text must replace the longer
    // file entirely.
    f.virtualHost.clock.Advance(900);
    messages.Clear();
    messages.Append("Failure");
    SaveResultLog(f.frame);
    EXPECT_EQ(f.folder.Read("NUVDRAVlog20261209160509.txt"), "Failure\r\n");
    // The further 100 reaches second 10, which gives a new name.
    f.virtualHost.clock.Advance(100);
    SaveResultLog(f.frame);
    EXPECT_TRUE(f.folder.Exists("NUVDRAVlog20261209160510.txt"));
}

TEST(ResultLog, UnwritableFilesAreTracedAndNothingElseIsLost) {
    FrameFixture f;
    f.virtualHost.host.exeDir = f.folder.path() + "missing/";
    f.virtualHost.host.workDir = f.folder.path() + "missing/";
    f.frame.diagnosticTrace.Append("earlier line");
    SaveTraceFile(f.frame);
    WriteReadBackDump(f.frame, std::vector<uint8_t>{1, 2, 3});
    const std::vector<std::string>& trace = f.frame.diagnosticTrace.lines;
    ASSERT_EQ(trace.size(), 3u);
    EXPECT_EQ(trace[0], "earlier line");
    const std::string expectedTargets[] = {f.folder.path() + "missing/Mesaage.log",
                                           f.folder.path() + "missing/flashbin.000"};
    // Each failure adds one trace line naming its target with a non-empty reason after " - ", and
    // the earlier line stays first.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(trace[i + 1].rfind("Cannot write " + expectedTargets[i] + " - ", 0), 0u) << trace[i + 1];
        EXPECT_GT(trace[i + 1].size(), ("Cannot write " + expectedTargets[i] + " - ").size());
    }
}

// A lost result log leaves its reason everywhere a reader may look, its lines
// on standard error; the exit code stays the outcome's.
TEST(ResultLog, ALogThatCannotBeWrittenIsReportedWithItsLines) {
    const auto readOnly = [](FrameFixture& f) { f.virtualHost.files.MakeReadOnly(f.folder.path()); };
    const auto fullDisk = [](FrameFixture& f) { f.virtualHost.files.LeaveFreeSpace(4); };
    const auto noFolder = [](FrameFixture& f) { f.virtualHost.host.exeDir = f.folder.path() + "missing/"; };
    const struct {
        const char* name;
        void (*refuse)(FrameFixture&);
        const char* reason;   // null: the system's own words
    } cases[] = {
        {"read-only folder", readOnly, kAccessDeniedReason},
        {"full disk", fullDisk, kDiskFullReason},
        {"missing folder", noFolder, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameFixture f;
        // Type 0 keeps failure codes as they are, so the final 16 is not turned into 3.
        f.frame.settings.ReturnCodeType = 0;
        c.refuse(f);
        f.frame.operatorMessages.Append("Failure");
        EXPECT_FALSE(SaveResultLog(f.frame));

        const std::string path = f.virtualHost.host.exeDir + ResultLogName(f.virtualHost.clock.Now());
        const std::string head = "Cannot write the result log " + path + " - ";
        const std::string& line = f.frame.operatorMessages.lines.back();
        ASSERT_EQ(line.rfind(head, 0), 0u) << line;
        if (c.reason) {
            EXPECT_EQ(line, head + c.reason);
        }
        // Trace and message differ only in "the result log ": head.size()-3 is where the closing "
        // - " begins, so the same reason follows.
        EXPECT_EQ(f.frame.diagnosticTrace.lines.back(), "Cannot write " + path + line.substr(head.size() - 3));
        EXPECT_EQ(f.virtualHost.system.stderrText, line + "; its lines follow:\nFailure\n");

        f.frame.exitCode = 16;
        EXPECT_EQ(ProcessExitCode(f.frame), 16u);
    }
}

TEST(TraceFile, ReplacesMesaageLogWithTheWholeTrace) {
    FrameFixture f;
    // Only the current trace, joined with CRLF, may remain of the older and longer file.
    f.folder.Write("Mesaage.log", "an older and longer trace file\r\n");
    f.frame.diagnosticTrace.Append("Find 1 NUV SensorHub.\n");
    f.frame.diagnosticTrace.Append("failed HidD_SetFeature - 31");
    SaveTraceFile(f.frame);
    EXPECT_EQ(f.folder.Read("Mesaage.log"), "Find 1 NUV SensorHub.\n\r\nfailed HidD_SetFeature - 31\r\n");
}

TEST(VersionRecord, WritesFwVerAlsoWhenEmpty) {
    FrameFixture f;
    WriteFirmwareVersionRecord(f.frame, "NUV-FW 1.07");
    EXPECT_EQ(f.virtualHost.records.values.at("SOFTWARE\\NUV\\DRAV\\FWVer"), "NUV-FW 1.07");
    // An empty version still replaces the earlier value.
    WriteFirmwareVersionRecord(f.frame, "");
    EXPECT_EQ(f.virtualHost.records.values.at("SOFTWARE\\NUV\\DRAV\\FWVer"), "");
}

// Under "/S" nobody reads the window: the lost record is said on standard error too.
TEST(VersionRecord, RefusedWriteIsTracedAndSaidOnStandardError) {
    FrameFixture f;
    f.virtualHost.records.failingKeys["SOFTWARE\\NUV\\DRAV"] = true;
    WriteFirmwareVersionRecord(f.frame, "x");
    // The line puts HKEY_LOCAL_MACHINE in front of the key.
    const std::string line = "Cannot write HKEY_LOCAL_MACHINE\\SOFTWARE\\NUV\\DRAV\\FWVer - access denied";
    EXPECT_EQ(f.frame.diagnosticTrace.lines, std::vector<std::string>{line});
    EXPECT_EQ(f.virtualHost.system.stderrText, line + "\n");
}

TEST(PendingUpdateRecord, StandsBesideFwVerUntilRemoved) {
    FrameFixture f;
    std::string reason;
    // An absent record reads as nullopt, while an empty written one reads as an empty string.
    EXPECT_EQ(PendingUpdate(f.frame), std::nullopt);
    EXPECT_TRUE(WritePendingUpdateRecord(f.frame, "NUV-FW 1.07", reason));
    EXPECT_EQ(f.virtualHost.records.values.at("SOFTWARE\\NUV\\DRAV\\FWVerPending"), "NUV-FW 1.07");
    EXPECT_EQ(PendingUpdate(f.frame), "NUV-FW 1.07");
    EXPECT_TRUE(WritePendingUpdateRecord(f.frame, "", reason));   // an erase-only run's
    EXPECT_EQ(PendingUpdate(f.frame), "");
    EXPECT_TRUE(RemovePendingUpdateRecord(f.frame, reason));
    EXPECT_TRUE(RemovePendingUpdateRecord(f.frame, reason));   // one that is gone is removed already
    EXPECT_EQ(PendingUpdate(f.frame), std::nullopt);
    // Successful calls trace nothing and leave reason untouched.
    EXPECT_TRUE(f.frame.diagnosticTrace.lines.empty());
    EXPECT_EQ(reason, "");
}

// The board is kept from this run's reading only: a run that read none
// removes the one an earlier run kept.
TEST(PendingUpdateRecord, TheBoardIsThisRunsOrNone) {
    FrameFixture f;
    auto& values = f.virtualHost.records.values;
    f.frame.boardFolder = "Old_PCB";
    NoteUpdateBoard(f.frame);
    EXPECT_EQ(PendingUpdateBoard(f.frame), "Old_PCB");
    // With no board read in this run, NoteUpdateBoard removes the stored value.
    f.frame.boardFolder.clear();
    NoteUpdateBoard(f.frame);
    EXPECT_EQ(PendingUpdateBoard(f.frame), std::nullopt);
    EXPECT_EQ(values.count("SOFTWARE\\NUV\\DRAV\\FWVerPendingBoard"), 0u);
}

// A store that cannot be written or read must not let a half-written device
// pass as up to date: the writer learns why (and stops), and an unreadable
// record counts as there.
TEST(PendingUpdateRecord, ARefusingStoreIsSaidAndReadsAsPending) {
    FrameFixture f;
    f.virtualHost.records.failingKeys["SOFTWARE\\NUV\\DRAV"] = true;
    const std::string record = "HKEY_LOCAL_MACHINE\\SOFTWARE\\NUV\\DRAV\\FWVerPending";
    const std::string board = record + "Board";
    std::string written, removed;
    EXPECT_FALSE(WritePendingUpdateRecord(f.frame, "x", written));
    EXPECT_EQ(written, "Cannot write " + record + " - access denied");
    EXPECT_FALSE(RemovePendingUpdateRecord(f.frame, removed));
    EXPECT_EQ(removed, "Cannot remove " + record + " - access denied");
    EXPECT_EQ(f.virtualHost.system.stderrText, written + "\n" + removed + "\n");
    // The unreadable record reads as an empty pending version. The failed board removal appears
    // only in the trace, not in either reason or on standard error.
    EXPECT_EQ(PendingUpdate(f.frame), "");
    EXPECT_EQ(f.frame.diagnosticTrace.lines,
              (std::vector<std::string>{written, removed, "Cannot remove " + board + " - access denied",
                                        "Cannot read " + record +
                                            " - access denied: taken as an update not verified"}));
}

}  // namespace
}  // namespace nuv
