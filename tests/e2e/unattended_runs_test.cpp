// The built program run as a user runs it: "/S" beside DRAV.ini and its
// images, on a simulated hub in virtual time. Each row checks what a
// deployment script sees afterwards: the exit code, the newest result log,
// the device's flash and the version record, and the run report that says
// all of it to a fleet tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/outcome_table.h"
#include "e2e/e2e_images.h"
#include "e2e/e2e_run.h"
#include "e2e/json_schema.h"

namespace nuv::testing {
namespace {

using Lines = std::vector<std::string>;

struct ImageFile {
    std::string name;   // relative to the program's folder
    Bytes bytes;
};

struct RunCase {
    const char* name;
    std::string config;               // DRAV.ini; empty: none
    std::vector<ImageFile> images;
    std::string device;               // keys of [DEVICE1] besides its flash file
    Bytes flash;                      // the device's flash before the run
    std::vector<std::string> switches;
    uint32_t exitCode;
    Lines log;                        // the newest result log; empty: none written
    std::vector<FlashPatch> written;  // the flash afterwards: as before, with these
    std::optional<std::string> record;
    bool underWine;                   // also one of the rows the Windows build runs
};

// An offset where the flash differs from the expectation, or the sizes.
std::string FirstDifference(const Bytes& found, const Bytes& expected) {
    if (found.size() != expected.size())
        return "size " + std::to_string(found.size()) + " instead of " + std::to_string(expected.size());
    for (size_t at = 0; at < found.size(); ++at)
        if (found[at] != expected[at]) return "first difference at 0x" + [](size_t v) {
                char text[16];
                std::snprintf(text, sizeof text, "%05zX", v);
                return std::string(text);
            }(at);
    return "";
}

const std::string kNot51 = "[MAIN]\nHWID=USB\\VID_1EE9&PID_8900\n";   // the family probes run
const std::string kSameVersion = "[CHECKVERSION]\nDONOTUPDATETHESAMEVERSION=1\n";
const std::string kProject = "[CHECKVERSION]\nPROJECTNAME1=SH\n";

const Bytes kNew = Firmware("SH1.10");
const Bytes kOld = OldFlash(kNew, "SH1.05");
const Lines kUpdated = {"New OEM Version: SH1.10\n", "Old OEM Version: SH1.05\n", "Success"};
const Lines kNotFound1 = {"Can not Find Device! - 1"};

std::vector<RunCase> Cases() {
    const Bytes newer = Firmware("SH1.95");
    const Bytes older = Firmware("SH1.10");   // 1.10 < 1.9 as decimal numbers
    const Bytes params = ParameterFile(200);
    const Bytes block = LoadCodeBlock(0x1C00);
    const Bytes updated = Patched(kOld, {Written(kNew)});
    const Bytes small = Firmware("SH1.10", 57344);   // a size the FF89 family takes
    // Page 0x3C00 starts a read chunk of the range from 0x2000; its first chunk and
    // the one before are zeros, the rest of the page 0xFF.
    const Bytes zeroPage = Firmware("SH1.10", kImageSize, {{0x3B00, 0x3C38, 0x00}, {0x3C38, 0x4000, 0xFF}});
    return {
        // One update per family.
        {"DefaultFamily", "", {{"fw.bin", kNew}}, "", kOld, {}, 0, kUpdated, {Written(kNew)}, "SH1.10", true},
        {"FF85Family", kNot51, {{"fw.bin", kNew}}, "FAMILY=FF85\nFLASHUSAGE=0xD0\n", kOld, {}, 0, kUpdated,
         {Written(kNew)}, "SH1.10", false},
        {"FF89Family", kNot51, {{"fw.bin", small}}, "FAMILY=FF89\n", kOld, {}, 0, kUpdated, {WrittenWhole(small)},
         "SH1.10", true},
        // A chip whose class cannot be read is not guessed to be class 0, which
        // would leave 0x400-0x1FFF of a class-1 device unwritten yet verified.
        {"FF89ChipUnidentified", kNot51, {{"fw.bin", small}}, "FAMILY=FF89\nFAULT1=READMEMORY @0xF02000 #2- FAIL\n", kOld,
         {}, 16, {"Failure"}, {}, std::nullopt, true},
        // One spoiled identification answer would read as class 0 just the same.
        {"FF89ChipIdentificationSpoiledOnce", kNot51, {{"fw.bin", small}},
         "FAMILY=FF89\nFAULT1=READMEMORY @0xF02000 #2 CORRUPT\n", kOld, {}, 0, kUpdated, {WrittenWhole(small)},
         "SH1.10", false},
        {"FF52Family", kNot51, {{"fw.bin", kNew}}, "FAMILY=FF52\n", kOld, {}, 0, kUpdated, {WrittenWhole(kNew)},
         "SH1.10", false},
        {"DDVariant", "", {{"fw.bin", kNew}}, "FLASHUSAGE=0xDD\n", kOld, {}, 0, kUpdated, {WrittenWhole(kNew)},
         "SH1.10", false},
        // Choosing the image.
        {"SameVersionIsUpToDate", kSameVersion, {{"fw.bin", kNew}}, "", OldFlash(kNew, "SH1.10"), {}, 35,
         {"FW is up to date!"}, {}, "SH1.10", true},
        {"UpToDateAsThreeUnderReturnCodeType1", kSameVersion + "[OPTION]\nRETURNCODETYPE=1\n",
         {{"fw.bin", kNew}}, "", OldFlash(kNew, "SH1.10"), {}, 3, {"FW is up to date!"}, {}, "SH1.10", false},
        // A version the device does not give is no decision: never "up to date".
        {"SameVersionUnreadable", kSameVersion, {{"fw.bin", kNew}}, "FAULT1=READMEMORY @0x3100 #1 FAIL\n",
         OldFlash(kNew, "SH1.10"), {}, 0, {"New OEM Version: SH1.10\n", "Old OEM Version: SH1.10\n", "Success"},
         {Written(kNew)}, "SH1.10", false},
        {"VersionRuleComparesDecimalNumbers", kProject, {{"a.bin", older}, {"b.bin", newer}}, "",
         OldFlash(kNew, "SH1.9"), {}, 0, {"New OEM Version: SH1.95\n", "Old OEM Version: SH1.9\n", "Success"},
         {Written(newer)}, "SH1.95", false},
        {"VersionRuleFindsDeviceNewer", kProject, {{"fw.bin", kNew}}, "", OldFlash(kNew, "SH2.0"), {}, 35,
         {"FW is up to date!"}, {}, std::nullopt, false},
        {"BoardFolderByRevision", "[OPTION]\nPELMORA_BCDDEVICE=1\n",
         {{"New_PCB/fw.bin", newer}, {"Old_PCB/fw.bin", older}}, "REV=0x0205\n", kOld, {}, 0,
         {"New OEM Version: SH1.95\n", "Old OEM Version: SH1.05\n", "Success"}, {Written(newer)}, "SH1.95", true},
        {"FileNamedWithSlashF", "", {{"a.bin", older}, {"b.bin", newer}}, "", kOld, {"/Fb.bin"}, 0,
         {"New OEM Version: SH1.95\n", "Old OEM Version: SH1.05\n", "Success"}, {Written(newer)}, "SH1.95", true},
        {"SlashFAloneNamesNoFile", "", {{"fw.bin", kNew}}, "", kOld, {"/F"}, 34, {"Can not find update file."}, {},
         std::nullopt, false},
        {"TwoCandidates", "", {{"a.bin", older}, {"b.bin", newer}}, "", kOld, {}, 33,
         {"Not more than two update files in the same folder."}, {}, std::nullopt, false},
        {"NoImage", "", {}, "", kOld, {}, 34, {"Can not find update file."}, {}, std::nullopt, true},
        {"NoDevice", "", {{"fw.bin", kNew}}, "MODE=ABSENT\n", kOld, {}, 1, kNotFound1, {}, std::nullopt, true},
        {"NoDeviceUnderVersionRule", kProject, {{"fw.bin", kNew}}, "MODE=ABSENT\n", kOld, {}, 32, kNotFound1, {},
         std::nullopt, false},
        // A device left in flash mode has no version to compare and no working
        // firmware: the one image beside the program repairs it; of several,
        // none can be chosen by version.
        {"FlashModeDeviceUnderVersionRule", kProject, {{"fw.bin", kNew}}, "MODE=FLASH\n", kOld, {}, 0, kUpdated,
         {Written(kNew)}, "SH1.10", true},
        {"FlashModeDeviceUnderVersionRuleWithTwoImages", kProject, {{"a.bin", older}, {"b.bin", newer}},
         "MODE=FLASH\n", kOld, {}, 41,
         {"The device is in flash mode: its firmware version cannot be read, so the update image cannot be chosen "
          "by version."},
         {}, std::nullopt, false},
        {"ChecksumFailure", "", {{"fw.bin", WithByte(kNew, 0x5000, kNew[0x5000] ^ 1)}}, "", kOld, {}, 36,
         {"##Checksum Error##"}, {}, std::nullopt, true},
        // Refusals before any flash change: the exit code says it, no result log.
        {"ClockSettingsDiffer", "", {{"fw.bin", kNew}}, "",
         WithByte(kOld, kClockByteOffset, kOld[kClockByteOffset] ^ kInternalClockBit), {}, 162, {}, {},
         std::nullopt, false},
        {"VectorTablesDiffer", "", {{"fw.bin", kNew}}, "", WithByte(kOld, 0x100, kNew[0x100] ^ 1), {}, 163, {}, {},
         std::nullopt, false},
        // The special runs.
        {"VerifyOnly", "", {{"fw.bin", kNew}}, "", updated, {"/VF"}, 0,
         {"New OEM Version: SH1.10\n", "Old OEM Version: SH1.10\n", "Success"}, {}, "SH1.10", false},
        {"VerifyOnlyFindsTheOldFirmware", "", {{"fw.bin", kNew}}, "", kOld, {"/VF"}, 16, {"Failure"}, {},
         std::nullopt, false},
        // Nothing new was written: no new version to show, and the record no
        // longer names the erased firmware.
        {"EraseOnly", "", {{"fw.bin", kNew}}, "", kOld, {"/ERASE"}, 0,
         {"New OEM Version: \n", "Old OEM Version: SH1.05\n", "Success"}, {Erased()}, "", false},
        // The 1 KB images.
        {"ParameterUpdate", "", {{"params.bin", params}}, "", kOld, {}, 0,
         {"Firmware update completed!", "Firmware update is completed and soon close menu. Thanks!", "Success"},
         {{0x1FC00, Slice(params, 0, 200)}}, std::nullopt, true},
        {"ParameterFileOfAnotherKind", "", {{"params.bin", ParameterFile(200, 0x81)}}, "", kOld, {}, 17,
         {"Error!! This is not NUV Parameters file!", "Failure"}, {}, std::nullopt, false},
        {"ParameterFileOfAnotherSize", "", {{"params.bin", ParameterFile(100)}}, "", kOld, {}, 17,
         {"Error!! The Size of Parameters File is not match !!", "Failure"}, {}, std::nullopt, false},
        {"LoadCode", kNot51, {{"block.bin", block}}, "FAMILY=FF89\n", kOld, {}, 0, {"Success"}, {{0x1C00, block}},
         std::nullopt, false},
        {"LoadCodeWithoutItsMagic", kNot51, {{"block.bin", params}}, "FAMILY=FF89\n", kOld, {}, 178, {}, {},
         std::nullopt, false},
        // Devices that do not do as asked.
        {"IgnoresTheFlashModeRequest", "", {{"fw.bin", kNew}}, "NOFLASHENTRY=1\n", kOld, {}, 3,
         {"Can not Find Device! - 3"}, {}, std::nullopt, true},
        {"DoesNotComeBack", "", {{"fw.bin", kNew}}, "NORETURN=1\n", kOld, {}, 0, kUpdated, {Written(kNew)},
         "SH1.10", false},
        {"TransferFailuresRecover", "", {{"fw.bin", kNew}}, "FAILEVERY=25\nFAULT1=PROGRAM #3 FAIL 9\n", kOld, {}, 0,
         kUpdated, {Written(kNew)}, "SH1.10", false},
        {"FailedAttemptRetried", "[DEVICE]\nPROGRAMFAILRETRY=1\n", {{"fw.bin", kNew}}, "FAULT1=PROGRAM #3 FAIL\n",
         kOld, {}, 0, kUpdated, {Written(kNew)}, "SH1.10", false},
        {"TransferFailuresDoNotRecover", "", {{"fw.bin", kNew}}, "FAULT1=PROGRAM #3 FAIL\n", kOld, {}, 16,
         {"Failure"}, {Erased()}, std::nullopt, true},
        // A read answer that repeats the chunk before: retried, so the flash is truly compared.
        {"StaleReadRetried", "", {{"fw.bin", kNew}}, "FAULT1=READFLASH @0x4000 #1 STALE\n", kOld, {}, 0,
         kUpdated, {Written(kNew)}, "SH1.10", false},
        // A page that did not take, in a zero-filled area whose chunk before is zeros
        // too: its stale answer matches the image, so only the echo tells.
        {"StaleReadOfStuckPageInFilledArea", "", {{"fw.bin", zeroPage}},
         "STUCKPAGES=0x3C00\nFAULT1=READFLASH @0x3C00 #1 STALE\n", OldFlash(zeroPage, "SH1.05"), {}, 16,
         {"Failure"}, {Erased()}, std::nullopt, true},
        // A device whose flash reads do not repeat the request: the echo is not asked for.
        {"FlashReadsWithoutEcho", "", {{"fw.bin", kNew}}, "READFLASHECHO=0\n", kOld, {}, 0, kUpdated,
         {Written(kNew)}, "SH1.10", false},
        // Runs that cannot go on.
        {"MalformedConfiguration", "[DELAY]\nMSEC=2s\n", {{"fw.bin", kNew}}, "", kOld, {}, 37,
         {"'2s' is not a valid integer value"}, {}, std::nullopt, false},
        // A stuck page retried 2^31 times would make a silent run that never ends.
        {"RetriesAboveTheirLimit", "[DEVICE]\nPROGRAMFAILRETRY=2147483647\n", {{"fw.bin", kNew}}, "STUCKPAGES=0x3000\n",
         kOld, {}, 37, {"[DEVICE] PROGRAMFAILRETRY=2147483647 is above its limit of 100"}, {}, std::nullopt, true},
        // An editor that saves into a preallocated file leaves zero bytes after the text.
        {"ConfigurationPaddedWithZeroBytes", kSameVersion + std::string(512, '\0'), {{"fw.bin", kNew}}, "",
         OldFlash(kNew, "SH1.10"), {}, 35, {"FW is up to date!"}, {}, "SH1.10", true},
        // Without a rule that connects, the Update-button way searches itself:
        // an attached device is never reported missing.
        {"UpdateButtonFindsTheDeviceWithoutARule", "[OPTION]\nPELMORA_UPDATEBUTTON=1\n", {{"fw.bin", kNew}}, "", kOld,
         {}, 38,
         {"The update waits for the operator's confirmation (CTRL and Update), which a hidden window (/S) cannot "
          "get."},
         {}, std::nullopt, false},
        {"UpdateButtonUpdatesADeviceInFlashModeWithoutARule", "[OPTION]\nPELMORA_UPDATEBUTTON=1\n", {{"fw.bin", kNew}},
         "MODE=FLASH\n", kOld, {}, 0, kUpdated, {Written(kNew)}, "SH1.10", false},
        {"UpdateButtonWithoutDevice", "[OPTION]\nPELMORA_UPDATEBUTTON=1\n", {{"fw.bin", kNew}}, "MODE=ABSENT\n", kOld,
         {}, 1, {"Do not find the device, please close the update APP and plug-in the device to try again."}, {},
         std::nullopt, false},
        {"UpdateButtonUnderSilentRun", kSameVersion + "[OPTION]\nPELMORA_UPDATEBUTTON=1\n", {{"fw.bin", kNew}}, "",
         kOld, {}, 38,
         {"The update waits for the operator's confirmation (CTRL and Update), which a hidden window (/S) cannot "
          "get."},
         {}, std::nullopt, false},
    };
}

void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }

const nlohmann::json& ReportSchema() {
    static const nlohmann::json schema = nlohmann::json::parse(std::ifstream(NUV_REPORT_SCHEMA));
    return schema;
}

// The report conforms to its schema and says what the run left: the exit
// code, the result log, the version record; a 0 comes with a verified compare.
void CheckReport(const E2eRun& run, const RunCase& c, const ProgramRun& result) {
    const nlohmann::json report = nlohmann::json::parse(run.folder.Read("report.json"));
    EXPECT_EQ(SchemaViolations(ReportSchema(), report), std::vector<std::string>{}) << report.dump(2);
    EXPECT_EQ(report["outcome"]["processExitCode"], c.exitCode);
    EXPECT_EQ(report["outcome"]["processExitCode"], result.exitCode);
    // The outcome is the run's own: RETURNCODETYPE 1 changes only the process code.
    const Outcome* outcome = FindOutcome(report["outcome"]["exitCode"].get<uint32_t>());
    ASSERT_NE(outcome, nullptr) << report.dump(2);
    if (c.config.find("RETURNCODETYPE=1") == std::string::npos) {
        EXPECT_EQ(report["outcome"]["exitCode"], c.exitCode);
    } else if (outcome->log == ResultLog::Lines && !c.log.empty()) {
        const auto lines = outcome->Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.log.back()), lines.end()) << report.dump(2);
    }
    EXPECT_EQ(report["resultLog"]["written"], !c.log.empty());
    EXPECT_FALSE(report.contains("replay")) << "only a replayed run says how late it came";
    EXPECT_EQ(report["versionRecord"]["written"], c.record.has_value());
    if (c.record) {
        EXPECT_EQ(report["versionRecord"]["value"], *c.record);
    }
    if (report["outcome"]["exitCode"] == 0 && report["image"]["size"] != 1024) {
        const nlohmann::json& steps = report["steps"];
        const auto compare = std::find_if(steps.begin(), steps.end(), [](const nlohmann::json& step) {
            return step["step"] == "compare";
        });
        ASSERT_NE(compare, steps.end()) << report.dump(2);
        EXPECT_LT((*compare)["failures"], (*compare)["attempts"]);
    }
}

class UnattendedRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(UnattendedRun, LeavesWhatADeploymentScriptChecks) {
    const RunCase& c = GetParam();
#ifdef _WIN32
    if (!c.underWine) GTEST_SKIP() << "runs natively only";
#endif
    E2eRun run;
    if (!c.config.empty()) run.Write("DRAV.ini", c.config);
    for (const ImageFile& image : c.images) run.Write(image.name, image.bytes);
    run.Write("hub/hub.ini", "[DEVICE1]\nFLASHFILE=flash.img\n" + c.device);
    run.Write("hub/flash.img", c.flash);

    std::vector<std::string> switches = c.switches;
    switches.push_back("--report=" + run.folder.Path("report.json"));
    const ProgramRun result = run.Run(switches);

    ASSERT_TRUE(result.started) << result.standardError;
    EXPECT_EQ(result.exitCode, c.exitCode) << result.standardError;
    EXPECT_EQ(run.LastResultLog(), c.log) << result.standardError;
    const Bytes flash = run.Read("hub/flash.img");
    EXPECT_EQ(FirstDifference(flash, Patched(c.flash, c.written)), "");
    EXPECT_EQ(run.VersionRecord(), c.record);
    CheckReport(run, c, result);
    if (c.switches == std::vector<std::string>{"/VF"}) {
        // The read-back dump in the working folder: what was read above the boot region.
        const Bytes dump = run.Read("flashbin.000");
        ASSERT_EQ(dump.size(), kImageSize);
        EXPECT_EQ(Slice(dump, kBootRegionSize, kImageSize), Slice(flash, kBootRegionSize, kImageSize));
    }
}

INSTANTIATE_TEST_SUITE_P(BuiltProgram, UnattendedRun, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// The rows once more, recorded (--record=FILE, which must change nothing the
// row checks) and then replayed without the device (REPLAY=FILE): the
// replay reaches the same exit code, result log and version record.
void Prepare(const E2eRun& run, const RunCase& c, const std::string& hub) {
    if (!c.config.empty()) run.Write("DRAV.ini", c.config);
    for (const ImageFile& image : c.images) run.Write(image.name, image.bytes);
    run.Write("hub/hub.ini", hub);
    run.Write("hub/flash.img", c.flash);
}

std::string ReplayOf(const std::string& record) { return "[SIMULATION]\nREPLAY=" + record + "\n"; }

void ExpectTheRowsEnd(const E2eRun& run, const ProgramRun& result, const RunCase& c) {
    ASSERT_TRUE(result.started) << result.standardError;
    EXPECT_EQ(result.exitCode, c.exitCode) << result.standardError;
    EXPECT_EQ(run.LastResultLog(), c.log) << result.standardError;
    EXPECT_EQ(run.VersionRecord(), c.record);
}

class RecordedRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(RecordedRun, ReplayWithoutTheDeviceEndsAlike) {
    const RunCase& c = GetParam();
#ifdef _WIN32
    // Two runs of the program per row cost seconds under Wine: one row there.
    if (std::string(c.name) != "DefaultFamily") GTEST_SKIP() << "runs natively only";
#endif
    E2eRun recorded;
    Prepare(recorded, c, "[DEVICE1]\nFLASHFILE=flash.img\n" + c.device);
    const std::string record = recorded.folder.Path("hub/record.txt");
    std::vector<std::string> switches = c.switches;
    switches.push_back("--record=" + record);
    ExpectTheRowsEnd(recorded, recorded.Run(switches), c);
    EXPECT_EQ(FirstDifference(recorded.Read("hub/flash.img"), Patched(c.flash, c.written)), "");

    E2eRun replayed;
    Prepare(replayed, c, ReplayOf(record));
    switches = c.switches;
    switches.push_back("--report=" + replayed.folder.Path("report.json"));
    ExpectTheRowsEnd(replayed, replayed.Run(switches), c);
    // Every call came exactly when the recorded one was made.
    const nlohmann::json report = nlohmann::json::parse(replayed.folder.Read("report.json"));
    EXPECT_EQ(SchemaViolations(ReportSchema(), report), std::vector<std::string>{});
    EXPECT_EQ(report["replay"]["maxLatenessMs"], 0);
}

INSTANTIATE_TEST_SUITE_P(BuiltProgram, RecordedRun, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// A record's lines, as a test changes them.
struct RecordLines {
    explicit RecordLines(const Bytes& bytes) {
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        for (std::string row; std::getline(in, row);) rows.push_back(row);
    }
    // The row (from 0) of the n-th report sent, and that call's number (from 1).
    size_t NthReportSent(size_t n, size_t& call) const {
        call = 0;
        for (size_t index = 0, sets = 0; index < rows.size(); ++index) {
            const std::string& row = rows[index];
            if (row.empty() || row[0] == ';' || row.find(" START") != std::string::npos) continue;
            ++call;
            if (row.find(" hid SetFeature ") != std::string::npos && ++sets == n) return index;
        }
        ADD_FAILURE() << "the record has fewer than " << n << " reports sent";
        return 0;
    }
    std::string Text() const {
        std::string text;
        for (const std::string& row : rows) text += row + "\n";
        return text;
    }
    std::vector<std::string> rows;
};

// A call's text in its row: from the service to the results.
std::string CallOf(const std::string& row) {
    const size_t start = row.find(" hid ") + 1;
    return row.substr(start, row.find(" = ") - start);
}

// The recorded world, changed by the test, replayed: the run ends before a
// result at the call that differs, which the last line names.
void ExpectReplayDiffers(const RunCase& c, const std::string& record, const std::string& line) {
    E2eRun replayed;
    Prepare(replayed, c, ReplayOf(record));
    const ProgramRun result = RunPlacedProgram(replayed.folder.path(),
                                               {"/S", "--simulate=" + replayed.folder.Path("hub/hub.ini"), "--virtual-time",
                                                "--report=" + replayed.folder.Path("report.json")},
                                               replayed.stateHome());
    EXPECT_EQ(result.exitCode, 40u) << result.standardError;
    std::string ending = SimulationEnding(result.standardError);
    if (ending.ends_with('\r')) ending.pop_back();   // standard error in text mode on Windows
    EXPECT_EQ(ending, line);
    EXPECT_EQ(replayed.LastResultLog(), Lines{});
    // The run report says the ending the exit code says.
    const nlohmann::json report = nlohmann::json::parse(replayed.folder.Read("report.json"));
    EXPECT_EQ(SchemaViolations(ReportSchema(), report), std::vector<std::string>{});
    EXPECT_EQ(report["outcome"]["processExitCode"], 40);
    EXPECT_EQ(report["outcome"]["name"], "EndedBeforeResult");
}

// One byte of one recorded request changed: the replay stops at that call
// and names it, with exit code 40 and no result.
TEST(RecordedRun, ChangedByteIsReportedAtItsCall) {
    const RunCase c = Cases().front();
    E2eRun recorded;
    Prepare(recorded, c, "[DEVICE1]\nFLASHFILE=flash.img\n" + c.device);
    const std::string record = recorded.folder.Path("hub/record.txt");
    ASSERT_EQ(recorded.Run({"--record=" + record}).exitCode, 0u);

    RecordLines lines(recorded.Read("hub/record.txt"));
    size_t call = 0;
    const size_t index = lines.NthReportSent(200, call);
    const std::string original = lines.rows[index];
    std::string changed = original;
    const size_t byte = original.find(" = ") - 1;   // the report's last digit
    changed[byte] = changed[byte] == '0' ? '1' : '0';
    lines.rows[index] = changed;
    recorded.Write("hub/record.txt", lines.Text());

    ExpectReplayDiffers(c, record,
                        "simulation: REPLAY=" + record + " differs at call " + std::to_string(call) + " (line " +
                            std::to_string(index + 1) + "): expected \"" + CallOf(changed) + "\", got \"" +
                            CallOf(original) + "\"");
}

// The recorded run paused 5 ms longer before its 200th report than the
// replayed program does, as a program that dropped the pause after an erase
// or a page: the replay stops at that call and names both times.
TEST(RecordedRun, CallMadeEarlierThanRecordedIsReportedAtItsCall) {
    const RunCase c = Cases().front();
    E2eRun recorded;
    Prepare(recorded, c, "[DEVICE1]\nFLASHFILE=flash.img\n" + c.device);
    const std::string record = recorded.folder.Path("hub/record.txt");
    ASSERT_EQ(recorded.Run({"--record=" + record}).exitCode, 0u);

    RecordLines lines(recorded.Read("hub/record.txt"));
    const auto start = std::find_if(lines.rows.begin(), lines.rows.end(),
                                    [](const std::string& row) { return row.ends_with(" START virtual-time"); });
    ASSERT_NE(start, lines.rows.end());
    const unsigned long startTick = std::stoul(*start);
    size_t call = 0;
    const size_t index = lines.NthReportSent(200, call);
    std::string& row = lines.rows[index];
    ASSERT_EQ(row.find(" +"), std::string::npos) << "a call that took time: " << row;
    const unsigned long tick = std::stoul(row);
    char later[16];
    std::snprintf(later, sizeof later, "%10lu", tick + 5);
    row = std::string(later) + " " + row.substr(row.find_first_not_of("0123456789 "));
    recorded.Write("hub/record.txt", lines.Text());

    ExpectReplayDiffers(c, record,
                        "simulation: REPLAY=" + record + " differs at call " + std::to_string(call) + " (line " +
                            std::to_string(index + 1) + "): expected \"" + CallOf(row) + "\" at " +
                            std::to_string(tick + 5 - startTick) + " ms, got it at " +
                            std::to_string(tick - startTick) + " ms");
}

}  // namespace
}  // namespace nuv::testing
