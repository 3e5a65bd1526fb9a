#include "entry/run_report_json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "e2e/json_schema.h"
#include "entry/simulated_run.h"
#include "platform/temp_folder.h"
#include "sim/sim_program_fixture.h"

namespace nuv {
namespace {

using nlohmann::json;

json Schema() {
    std::ifstream file(NUV_REPORT_SCHEMA);
    return json::parse(file);
}

// The schema check that every end-to-end run's report passes must also
// catch a report that breaks it, or its passing says nothing.
TEST(RunReportSchema, CatchesAReportThatBreaksIt) {
    testing::SimProgram p({"/S"});
    p.program.report.image = ImageFacts{"fw.bin", 4, std::string(64, 'a'), "SH1.10", "other", 3};
    p.program.report.replayMaxLatenessMs = [] { return 7u; };
    const json valid = json::parse(RunReportDocument(p.program, 16));
    ASSERT_EQ(valid["replay"]["maxLatenessMs"], 7);
    const json schema = Schema();
    ASSERT_EQ(testing::SchemaViolations(schema, valid), std::vector<std::string>{});

    const struct {
        const char* pointer;
        json value;   // null with remove: the member goes
        bool remove;
    } cases[] = {
        {"/outcome/exitCode", "16", false},
        {"/outcome/exitCode", 300, false},
        {"/time/start", "2031-05-06 07:08:09", false},
        {"/image/sha256", std::string(64, 'A'), false},
        {"/image/checksumRow", 5, false},
        {"/device/vendorId", "1ee9", false},
        {"/steps/0", json{{"step", "flash"}, {"attempts", 1}, {"failures", 0}, {"durationMs", 0}}, false},
        {"/resultLog/unexpected", true, false},
        {"/replay/maxLatenessMs", -1, false},
        {"/replay/maxLatenessMs", nullptr, true},
        {"/transfers", nullptr, true},
        {"/transfers/refusedAnswers", -1, false},
        {"/versionRecord/value", "SH1.10", false},   // a value never written
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pointer);
        json broken = valid;
        const json::json_pointer at(c.pointer);
        if (c.remove)
            broken.at(at.parent_pointer()).erase(at.back());
        else
            broken[at] = c.value;
        EXPECT_FALSE(testing::SchemaViolations(schema, broken).empty()) << broken.dump();
    }
}

// The report says only what happened: a version record's value only when it
// was written, a version before the update only when it was read (an empty
// one is an erased device's), and the answers the reads refused.
TEST(RunReport, SaysOnlyWhatHappened) {
    const struct {
        const char* name;
        const char* record;          // the value the run tried to write to FWVer; null: none
        bool recordWritten;
        const char* versionBefore;   // null: not read
        uint64_t refusedAnswers;
        bool valueShown;
    } cases[] = {
        {"written", "SH1.10", true, "SH1.05", 0, true},
        {"write failed", "SH1.10", false, "SH1.05", 0, false},
        {"erased device", nullptr, false, "", 0, false},
        {"version read failed", nullptr, false, nullptr, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::SimProgram p({"/S"});
        RunReport& report = p.program.report;
        if (c.record != nullptr) report.versionRecord = c.record;
        report.versionRecordWritten = c.recordWritten;
        if (c.versionBefore != nullptr) report.device.versionBefore = c.versionBefore;
        report.refusedAnswers = c.refusedAnswers;
        const json document = json::parse(RunReportDocument(p.program, 0));
        EXPECT_EQ(document["versionRecord"]["written"], c.recordWritten);
        EXPECT_EQ(document["versionRecord"]["value"], c.valueShown ? json(c.record) : json(nullptr));
        EXPECT_EQ(document["device"]["versionBefore"],
                  c.versionBefore != nullptr ? json(c.versionBefore) : json(nullptr));
        EXPECT_EQ(document["transfers"]["refusedAnswers"], c.refusedAnswers);
        EXPECT_EQ(testing::SchemaViolations(Schema(), document), std::vector<std::string>{});
    }
}

// Paths and version texts are bytes from files and devices: bytes that are
// not UTF-8 are replaced, and the report is still written.
TEST(RunReport, BytesThatAreNotUtf8DoNotLoseTheReport) {
    testing::SimProgram p({"/S"});
    p.program.report.image = ImageFacts{"fw\xFF.bin", 4, std::string(64, '0'), "SH\x80\xFE", "other", {}};
    const json document = json::parse(RunReportDocument(p.program, 40));
    EXPECT_EQ(document["image"]["path"], "fw\xEF\xBF\xBD.bin");
    EXPECT_EQ(testing::SchemaViolations(Schema(), document), std::vector<std::string>{});
}

// The report appears whole or not at all: written beside its place and then
// renamed. One that cannot be written is said on standard error; the run's
// exit code stays its own, and no partial file is left behind. A partial
// file already there, another name of someone's file, is never written
// through: that file keeps its bytes.
TEST(RunReport, IsWrittenWholeOrSaidOnStandardError) {
    testing::TempFolder folder;
    const struct {
        const char* name;
        std::string path;
        const char* existing;   // what the file held before the run; null: no file
        bool written;
        bool partialLinked = false;   // the partial file is there, a hard link of another file
    } cases[] = {
        {"new", folder.Path("new.json"), nullptr, true},
        {"replaces an older file", folder.Path("old.json"), "stale", true},
        {"folder missing", folder.Path("none/report.json"), nullptr, false},
        {"partial file linked to another", folder.Path("linked.json"), nullptr, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.existing != nullptr) std::ofstream(c.path) << c.existing;
        const std::string someones = folder.Write("someones.txt", "someone's text");
        if (c.partialLinked) {
            std::error_code error;
            std::filesystem::create_hard_link(someones, c.path + ".partial", error);
            if (error) continue;   // a file system without hard links
        }
        testing::SimProgram p({"/S", "--report=" + c.path});
        const SimulatedRunEnd end = RunOnVirtualClock(p.program, p.rig.virtualHost.loop, 600000);
        const std::string& errors = p.rig.virtualHost.system.stderrText;
        std::ifstream file(c.path);
        std::stringstream text;
        text << file.rdbuf();
        std::ifstream partial(c.path + ".partial");
        EXPECT_FALSE(partial.good());
        if (c.written) {
            const json report = json::parse(text.str());
            EXPECT_EQ(report["outcome"]["processExitCode"], end.exitCode);
            EXPECT_EQ(errors.find("run report"), std::string::npos) << errors;
        } else {
            EXPECT_NE(errors.find("Cannot write the run report " + c.path + " - "), std::string::npos) << errors;
            EXPECT_EQ(end.exitCode, ProcessExitCode(p.program));
        }
        EXPECT_EQ(folder.Read("someones.txt"), "someone's text");
    }
}

}  // namespace
}  // namespace nuv
