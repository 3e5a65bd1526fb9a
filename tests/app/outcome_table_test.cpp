// The outcome table against the README's exit-code table and the release
// archive's copy of it, and the one ending.
#include "app/outcome_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/exit_code.h"
#include "app/frame_fixture.h"
#include "app/outcome_ending.h"

namespace nuv {
namespace {

using testing::FrameFixture;
using Lines = std::vector<std::string>;

// One README row's situation and message cells, stored under its code.
struct ReadmeRow {
    std::string situation;
    std::string message;
};

// Strips spaces only. For "  ab ", first is 2 and last is 3, which gives "ab"; text of spaces only
// gives an empty string.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The "| code | situation | message |" rows under "## Exit codes".
std::map<int, ReadmeRow> ReadmeExitCodes(const std::string& path) {
    // A missing file is reported, but the empty map is still returned, so the code comparison
    // fails too.
    std::ifstream in(path);
    EXPECT_TRUE(in) << path << " not found";
    std::map<int, ReadmeRow> rows;
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Each "## " heading switches the section on or off, so rows under any other heading are
        // skipped.
        if (line.rfind("## ", 0) == 0) inSection = line == "## Exit codes";
        if (!inSection || line.size() < 2 || line[0] != '|' || line[1] != ' ' || !std::isdigit(line[2])) continue;
        std::vector<std::string> cells;
        // The leading pipe is dropped and the rest is split on pipes. "| 0 | a | b |" gives " 0 ",
        // " a " and " b ", with nothing after the last pipe, so three cells.
        std::stringstream cellText(line.substr(1));
        for (std::string cell; std::getline(cellText, cell, '|');) cells.push_back(Trimmed(cell));
        if (cells.size() != 3) {
            ADD_FAILURE() << "not three cells: " << line;
            continue;
        }
        EXPECT_TRUE(rows.emplace(std::stoi(cells[0]), ReadmeRow{cells[1], cells[2]}).second) << "twice: " << line;
    }
    return rows;
}

// README's table, and the copy of its section that the release archive
// ships on its own (made at build time).
TEST(OutcomeTable, IsTheReadmesExitCodeTable) {
    // Both documents, whose locations come from build macros, go through the same checks.
    for (const std::string& document : {std::string(NUV_README), std::string(NUV_RELEASE_FOLDER) + "/EXIT-CODES.md"}) {
        SCOPED_TRACE(document);
        const std::map<int, ReadmeRow> readme = ReadmeExitCodes(document);
        std::vector<int> readmeCodes, tableCodes;
        for (const auto& [code, row] : readme) readmeCodes.push_back(code);
        for (const Outcome& outcome : OutcomeTable()) tableCodes.push_back(outcome.code);
        // std::map gives the README codes in ascending order, so equality also requires the table
        // to be ascending.
        EXPECT_EQ(tableCodes, readmeCodes) << "the same codes, in the same order";
        for (const Outcome& outcome : OutcomeTable()) {
            const auto row = readme.find(outcome.code);
            if (row == readme.end()) continue;
            SCOPED_TRACE(outcome.code);
            EXPECT_EQ(outcome.situation, row->second.situation);
            EXPECT_EQ(outcome.message, row->second.message);
        }
    }
}

// What a row says of itself holds together: its lines are the texts its
// message quotes, and an outcome without a result log closes nothing.
TEST(OutcomeTable, RowsAgreeWithTheirMessages) {
    // Rows with a result log must not say "no result log" and must close under some rule, and only
    // rows that both log and have lines use ResultLog::Lines.
    for (const Outcome& outcome : OutcomeTable()) {
        SCOPED_TRACE(outcome.code);
        const std::string message(outcome.message);
        for (std::string_view line : outcome.Lines())
            EXPECT_NE(message.find("\"" + std::string(line) + "\""), std::string::npos) << line;
        const bool logged = outcome.log != ResultLog::None;
        EXPECT_EQ(message.find("no result log") == std::string::npos, logged);
        EXPECT_EQ(outcome.close != CloseRule::Never, logged);
        EXPECT_EQ(outcome.log == ResultLog::Lines, !outcome.Lines().empty() && logged);
    }
}

// Records the order of EndRun's window calls, so the test can check that the menu comes first and
// any close comes last.
struct RecordingWindow : EndingWindow {
    std::vector<std::string> calls;
    void GiveBackSystemMenu() override { calls.push_back("menu"); }
    void CloseMainWindow() override { calls.push_back("close"); }
};

// Collects the texts of every file in the fixture folder whose name starts with NUVDRAVlog.
Lines ResultLogs(FrameFixture& f) {
    Lines logs;
    for (const auto& entry : std::filesystem::directory_iterator(f.folder.path()))
        if (entry.path().filename().string().rfind("NUVDRAVlog", 0) == 0) logs.push_back(f.folder.Read(entry.path().filename().string()));
    return logs;
}

TEST(EndRun, LogsSetsTheCodeAndClosesAsTheOutcomeSays) {
    const struct {
        // Across the cases, up to date closes on the pass rule only, a failure closes on the fail
        // rule, success turns green and keeps size 8 when no size is given, and a refusal writes
        // no log and never closes.
        const char* name;
        Ending ending;
        int32_t closeOnPass, closeOnFail;
        Lines logs;   // the result logs' texts
        bool closes;
        Colour colour;
        int fontSizePt;
    } cases[] = {
        {"up to date closes on PASS", {exit_codes::kUpToDate, {}, 25}, 1, 0, {"FW is up to date!\r\n"}, true,
         colours::kRed, 25},
        {"up to date ignores FAIL", {exit_codes::kUpToDate, {}, 25}, 0, 1, {"FW is up to date!\r\n"}, false,
         colours::kRed, 25},
        {"a failure with its error closes on FAIL", {exit_codes::kUpdateFailed, {"boom", "Failure"}, 16}, 0, 1,
         {"boom\r\nFailure\r\n"}, true, colours::kRed, 16},
        {"success is green, keeps the size", {exit_codes::kSuccess, {"Success"}, std::nullopt}, 1, 1,
         {"Success\r\n"}, true, colours::kGreen, 8},
        {"a refusal logs and closes nothing", {exit_codes::kImageTooShort, {}, 16}, 1, 1, {}, false, colours::kRed,
         16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameFixture f;
        f.frame.runtime.CloseOnPass = c.closeOnPass;
        f.frame.runtime.CloseOnFail = c.closeOnFail;
        // This line appears in no expected log, so the log holds only the ending's lines.
        f.frame.operatorMessages.Append("earlier line");
        RecordingWindow window;
        uint8_t codeDuringWait = 0;
        // The callback runs between giving back the menu and closing. Inside it, the log must
        // already exist while exitCode still reads kEndedBeforeResult.
        EndRun(f.frame, window, c.ending, [&] {
            window.calls.push_back("after log");
            codeDuringWait = f.frame.exitCode;
            EXPECT_EQ(ResultLogs(f), c.logs) << "the log is written first";
        });
        EXPECT_EQ(ResultLogs(f), c.logs);
        EXPECT_EQ(codeDuringWait, exit_codes::kEndedBeforeResult) << "the code is set after the log and the wait";
        EXPECT_EQ(f.frame.exitCode, c.ending.code);
        EXPECT_EQ(window.calls, c.closes ? Lines({"menu", "after log", "close"}) : Lines({"menu", "after log"}));
        EXPECT_EQ(f.frame.operatorMessages.fontColour, c.colour);
        EXPECT_EQ(f.frame.operatorMessages.fontSizePt, c.fontSizePt);
    }
}

}  // namespace
}  // namespace nuv
