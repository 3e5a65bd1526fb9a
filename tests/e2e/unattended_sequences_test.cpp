// The built program over more than one device state: an update cut off by
// unplugging and finished by the next run (also when the cut device still
// starts its application firmware and shows the new version), and a dock
// that brings two units holding different versions.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "e2e/e2e_images.h"
#include "e2e/e2e_run.h"
#include "e2e/json_schema.h"

namespace nuv::testing {
namespace {

using Lines = std::vector<std::string>;

const nlohmann::json& ReportSchema() {
    static const nlohmann::json schema = nlohmann::json::parse(std::ifstream(NUV_REPORT_SCHEMA));
    return schema;
}

TEST(UnattendedSequence, UpdateCutOffByUnpluggingIsFinishedByTheNextRun) {
    E2eRun run;
    const Bytes image = Firmware("SH1.10");
    const Bytes old = OldFlash(image, "SH1.05");
    run.Write("fw.bin", image);
    run.Write("hub/flash.img", old);
    // Pulled out during the 10th page's program request; it stays away.
    run.Write("hub/hub.ini", "[DEVICE1]\nFLASHFILE=flash.img\nRETURNMODE=IMAGE\nFAULT1=PROGRAM #10 UNPLUG\n");

    ProgramRun first = run.Run();
    ASSERT_TRUE(first.started) << first.standardError;
    EXPECT_EQ(first.exitCode, 16u) << first.standardError;
    EXPECT_EQ(run.LastResultLog(), Lines{"Failure"});
    EXPECT_EQ(run.VersionRecord(), std::nullopt);
    const FlashPatch nineWrittenPages{kBootRegionSize, Slice(image, kBootRegionSize, kBootRegionSize + 9 * 1024)};
    const Bytes cutOff = Patched(old, {Erased(), nineWrittenPages});
    EXPECT_EQ(run.Read("hub/flash.img") == cutOff, true) << "erased, and only the first nine pages written";

    // Plugged in again: with its application area broken it starts in flash mode.
    run.Write("hub/hub.ini", "[DEVICE1]\nFLASHFILE=flash.img\nMODE=FLASH\nRETURNMODE=IMAGE\n");
    ProgramRun second = run.Run();
    ASSERT_TRUE(second.started) << second.standardError;
    EXPECT_EQ(second.exitCode, 0u) << second.standardError;
    // Its OEM version field was among the pages written before the cut.
    EXPECT_EQ(run.LastResultLog(), (Lines{"New OEM Version: SH1.10\n", "Old OEM Version: SH1.10\n", "Success"}));
    EXPECT_EQ(run.Read("hub/flash.img") == Patched(old, {Written(image)}), true) << "the image, over the boot region";
    EXPECT_EQ(run.VersionRecord(), "SH1.10");
}

// The OEM version text at 0x3100 lies in the 5th page written. An update cut
// after it leaves a device that shows the new version while most of its
// firmware is old or erased; if it still starts its application firmware,
// neither version rule may call it up to date: the next run repairs it.
TEST(UnattendedSequence, UpdateCutAfterTheVersionPageIsNotTakenAsUpToDate) {
    const struct {
        const char* name;
        std::string config;
    } rules[] = {
        {"same-version rule", "[CHECKVERSION]\nDONOTUPDATETHESAMEVERSION=1\n"},
        {"version rule", "[CHECKVERSION]\nPROJECTNAME1=SH\n"},
    };
    for (const auto& rule : rules) {
        SCOPED_TRACE(rule.name);
        E2eRun run;
        const Bytes image = Firmware("SH1.10");
        const Bytes old = OldFlash(image, "SH1.05");
        run.Write("DRAV.ini", rule.config);
        run.Write("fw.bin", image);
        run.Write("hub/flash.img", old);
        // Pulled out during the 10th page's program request; plugged in again, it
        // starts its application firmware.
        run.Write("hub/hub.ini",
                  "[DEVICE1]\nFLASHFILE=flash.img\nRETURNMODE=APPLICATION\nFAULT1=PROGRAM #10 UNPLUG\n"
                  "REPLUGAFTER=1000\n");

        const ProgramRun first = run.Run();
        ASSERT_TRUE(first.started) << first.standardError;
        EXPECT_EQ(first.exitCode, 16u) << first.standardError;
        EXPECT_EQ(run.VersionRecord(), std::nullopt);
        EXPECT_EQ(run.PendingRecord(), "SH1.10") << "the update was begun and not verified";
        const Bytes cutOff = run.Read("hub/flash.img");
        const size_t version = static_cast<size_t>(kOemVersionOffset);
        ASSERT_EQ(Slice(cutOff, version, version + 32), Slice(image, version, version + 32))
            << "the device shows the new version";

        run.Write("hub/hub.ini", "[DEVICE1]\nFLASHFILE=flash.img\n");
        const ProgramRun second = run.Run();
        ASSERT_TRUE(second.started) << second.standardError;
        EXPECT_EQ(second.exitCode, 0u) << second.standardError;
        EXPECT_EQ(run.LastResultLog(), (Lines{"New OEM Version: SH1.10\n", "Old OEM Version: SH1.10\n", "Success"}));
        EXPECT_EQ(run.Read("hub/flash.img") == Patched(old, {Written(image)}), true)
            << "the image, over the boot region";
        EXPECT_EQ(run.VersionRecord(), "SH1.10");
        EXPECT_EQ(run.PendingRecord(), std::nullopt) << "removed once the image was verified";

        // Now it is up to date.
        const ProgramRun third = run.Run();
        EXPECT_EQ(third.exitCode, 35u) << third.standardError;
    }
}

// An update cut off early leaves a device that cannot tell the rules which
// image it needs: its version text is erased (it still starts its
// application firmware), or it stays in flash mode with no version and no
// board revision to read. The pending-update record names the version, and
// the board folder, of the update that was begun: the next run finishes it
// with that image, not with whichever one the rule would guess.
TEST(UnattendedSequence, AnUpdateCutEarlyIsFinishedWithTheImageItBegan) {
    const struct {
        const char* name;
        std::string config;
        std::vector<std::pair<std::string, std::string>> images;   // path, version
        std::string right;          // the image the device was being given
        std::string cutDevice;      // the hub description for the first run
        std::string cutOffDevice;   // and for the second
    } cases[] = {
        {"version rule, version text erased",
         "[CHECKVERSION]\nPROJECTNAME1=SH\n",
         {{"fw.bin", "SH1.10"}},
         "fw.bin",
         "REV=0x0105\nRETURNMODE=APPLICATION\nFAULT1=PROGRAM #2 UNPLUG\nREPLUGAFTER=1000\n",
         "REV=0x0105\n"},
        {"version rule, several images, left in flash mode",
         "[CHECKVERSION]\nPROJECTNAME1=SH\n",
         {{"fw.bin", "SH1.10"}, {"older.bin", "SH1.02"}},
         "fw.bin",
         "REV=0x0105\nRETURNMODE=IMAGE\nFAULT1=PROGRAM #10 UNPLUG\n",
         "REV=0x0105\nMODE=FLASH\nRETURNMODE=IMAGE\n"},
        {"board rule, left in flash mode",
         "[OPTION]\nPELMORA_BCDDEVICE=1\n",
         {{"Old_PCB/fw.bin", "SH1.10"}, {"New_PCB/other-board.bin", "SH2.00"}},
         "Old_PCB/fw.bin",
         "REV=0x0105\nRETURNMODE=IMAGE\nFAULT1=PROGRAM #10 UNPLUG\n",
         "REV=0x0105\nMODE=FLASH\nRETURNMODE=IMAGE\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        E2eRun run;
        Bytes right;
        for (const auto& [path, version] : c.images) {
            run.Write(path, Firmware(version));
            if (path == c.right) right = Firmware(version);
        }
        const Bytes old = OldFlash(right, "SH1.05");
        run.Write("DRAV.ini", c.config);
        run.Write("hub/flash.img", old);
        run.Write("hub/hub.ini", "[DEVICE1]\nFLASHFILE=flash.img\n" + c.cutDevice);

        const ProgramRun first = run.Run();
        ASSERT_TRUE(first.started) << first.standardError;
        ASSERT_EQ(first.exitCode, 16u) << first.standardError;
        ASSERT_EQ(run.PendingRecord(), "SH1.10");

        run.Write("hub/hub.ini", "[DEVICE1]\nFLASHFILE=flash.img\n" + c.cutOffDevice);
        const ProgramRun second = run.Run();
        ASSERT_TRUE(second.started) << second.standardError;
        EXPECT_EQ(second.exitCode, 0u) << second.standardError;
        EXPECT_EQ(run.Read("hub/flash.img") == Patched(old, {Written(right)}), true) << "the image it began";
        EXPECT_EQ(run.VersionRecord(), "SH1.10");
        EXPECT_EQ(run.PendingRecord(), std::nullopt);
    }
}

// Two units docked in turn on a dock that never ends by itself (the run
// ends at ENDAFTER): their flashes, the docking keys of [DEVICE1] and the
// keys of the second unit.
void DockTwoUnits(const E2eRun& run, const Bytes& unit1, const Bytes& unit2, const std::string& dockKeys,
                  const std::string& unit2Keys = "") {
    run.Write("hub/unit1.img", unit1);
    run.Write("hub/unit2.img", unit2);
    run.Write("hub/hub.ini", "[SIMULATION]\nENDAFTER=120000\n[DEVICE1]\nFLASHFILE=unit1.img\nDOCKUNITS=2\n" + dockKeys +
                                 "[DEVICE1.UNIT2]\nFLASHFILE=unit2.img\n" + unit2Keys);
}

// Docking under the version rule: the first unit is older and is updated;
// the second is newer and is left as it is. Docking never ends by itself,
// so the run ends at ENDAFTER with the last result.
TEST(UnattendedSequence, DockedUnitsAreEachJudgedByTheirOwnVersion) {
    E2eRun run;
    const Bytes image = Firmware("SH1.10");
    const Bytes unit1 = OldFlash(image, "SH1.05");
    const Bytes unit2 = OldFlash(image, "SH1.20");
    run.Write("DRAV.ini", "[DEVICE]\nDOCKINGBURN=1\n[CHECKVERSION]\nPROJECTNAME1=SH\n");
    run.Write("fw.bin", image);
    DockTwoUnits(run, unit1, unit2, "DOCKREMOVEAFTER=5000\nDOCKNEXTAFTER=3000\n");

    const ProgramRun result = run.Run({}, RunEnding::AtEndAfter);

    ASSERT_TRUE(result.started) << result.standardError;
    EXPECT_EQ(result.exitCode, 35u) << result.standardError;
    EXPECT_NE(result.standardError.find("simulation: ENDAFTER=120000 ms of virtual time passed"), std::string::npos)
        << result.standardError;
    const std::vector<std::string> logs = run.ResultLogs();
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(run.folder.Read(logs[0]), "New OEM Version: SH1.10\n\r\nOld OEM Version: SH1.05\n\r\nSuccess\r\n");
    EXPECT_EQ(run.folder.Read(logs[1]), "FW is up to date!\r\n");
    EXPECT_EQ(run.Read("hub/unit1.img") == Patched(unit1, {Written(image)}), true) << "unit 1 updated";
    EXPECT_EQ(run.Read("hub/unit2.img") == unit2, true) << "unit 2 left as it was";
    EXPECT_EQ(run.VersionRecord(), "SH1.10");
}

// A unit swapped for the next one while the update finished (its waits hide
// the gap): the unit on the dock gives an older version than the image's,
// so it is the next one, and it is updated in turn.
TEST(UnattendedSequence, AUnitSwappedWhileTheUpdateFinishedIsUpdatedToo) {
    E2eRun run;
    const Bytes image = Firmware("SH1.10");
    const Bytes unit1 = OldFlash(image, "SH1.05");
    const Bytes unit2 = OldFlash(image, "SH1.06");
    run.Write("DRAV.ini", "[DEVICE]\nDOCKINGBURN=1\n");
    run.Write("fw.bin", image);
    DockTwoUnits(run, unit1, unit2, "DOCKREMOVEAFTER=1000\nDOCKNEXTAFTER=1000\n",
                 "DOCKREMOVEAFTER=0\n");   // the last unit stays

    const ProgramRun result = run.Run({}, RunEnding::AtEndAfter);

    ASSERT_TRUE(result.started) << result.standardError;
    EXPECT_EQ(result.exitCode, 0u) << result.standardError;
    const std::vector<std::string> logs = run.ResultLogs();
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(run.folder.Read(logs[1]), "New OEM Version: SH1.10\n\r\nOld OEM Version: SH1.06\n\r\nSuccess\r\n");
    EXPECT_EQ(run.Read("hub/unit1.img") == Patched(unit1, {Written(image)}), true) << "unit 1 updated";
    EXPECT_EQ(run.Read("hub/unit2.img") == Patched(unit2, {Written(image)}), true) << "unit 2 updated";
}

// Docking: the run report speaks for the last unit taken up. When the
// second unit fails, nothing of the first (its version before and after, its
// FWVer, its result log) stands beside the 16, whether the unit was taken up
// at once or after a start-up re-run (a unit docked after the machine's
// search waits for the half-way tick's re-run).
TEST(UnattendedSequence, TheReportOfADockedUnitThatFailsHoldsNothingOfTheUnitBefore) {
    const struct {
        const char* name;
        const char* gap;
        bool rerun;   // the search of the second unit began again with a re-run
    } cases[] = {
        // Docked before the machine searches again.
        {"taken up at once", "DOCKNEXTAFTER=300\n", false},
        {"after a start-up re-run", "DOCKNEXTAFTER=3000\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        E2eRun run;
        const Bytes image = Firmware("SH1.10");
        run.Write("DRAV.ini", "[DEVICE]\nDOCKINGBURN=1\n");
        run.Write("fw.bin", image);
        // The second unit's page at 0x3000 does not take: its compare fails.
        DockTwoUnits(run, OldFlash(image, "SH1.05"), OldFlash(image, "SH1.06"),
                     "DOCKREMOVEAFTER=5000\n" + std::string(c.gap), "STUCKPAGES=0x3000\n");

        const ProgramRun result = run.Run({"--report=" + run.folder.Path("report.json")}, RunEnding::AtEndAfter);

        ASSERT_TRUE(result.started) << result.standardError;
        EXPECT_EQ(result.exitCode, 16u) << result.standardError;
        const std::vector<std::string> logs = run.ResultLogs();
        ASSERT_EQ(logs.size(), 2u);
        EXPECT_EQ(run.VersionRecord(), "SH1.10") << "the first unit's, written in its turn";
        const nlohmann::json report = nlohmann::json::parse(run.folder.Read("report.json"));
        EXPECT_EQ(SchemaViolations(ReportSchema(), report), std::vector<std::string>{}) << report.dump(2);
        EXPECT_EQ(report["outcome"]["exitCode"], 16);
        EXPECT_EQ(report["device"]["versionBefore"], "SH1.06");
        EXPECT_EQ(report["device"]["versionAfter"], nullptr);
        EXPECT_EQ(report["versionRecord"], (nlohmann::json{{"written", false}, {"value", nullptr}}));
        EXPECT_EQ(report["resultLog"]["written"], true);
        const std::string logPath = report["resultLog"]["path"];
        EXPECT_EQ(logPath.substr(logPath.size() - logs[1].size()), logs[1]) << "the second unit's";
        EXPECT_EQ(report["image"]["versionText"], "SH1.10");
        const nlohmann::json& search = report["steps"][0];
        ASSERT_EQ(search["step"], "search");
        EXPECT_EQ(search["failures"] > 0, c.rerun) << search.dump();
    }
}

// A docking re-run that chooses a 1 KB parameter image for the next unit
// refuses it: the update machine keeps running, so a parameter machine
// beside it would put the unit into flash mode and write the 1 KB image as
// its firmware.
TEST(UnattendedSequence, DockingRefusesAParameterImageForTheNextUnit) {
    E2eRun run;
    const Bytes image = Firmware("SH1.10");
    const Bytes unit1 = OldFlash(image, "SH1.05");
    const Bytes unit2 = OldFlash(image, "SH1.05");
    run.Write("DRAV.ini", "[OPTION]\nPELMORA_BCDDEVICE=1\n[DEVICE]\nDOCKINGBURN=1\n");
    run.Write("New_PCB/fw.bin", image);
    run.Write("Old_PCB/params.bin", ParameterFile(200));
    DockTwoUnits(run, unit1, unit2, "REV=0x0205\nDOCKREMOVEAFTER=5000\nDOCKNEXTAFTER=3000\n", "REV=0x0105\n");

    const ProgramRun result = run.Run({}, RunEnding::AtEndAfter);   // docking never ends by itself

    ASSERT_TRUE(result.started) << result.standardError;
    EXPECT_EQ(result.exitCode, 42u) << result.standardError;
    const std::vector<std::string> logs = run.ResultLogs();
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(run.folder.Read(logs.back()), "A parameter image cannot be written in docking mode.\r\n");
    EXPECT_EQ(run.Read("hub/unit1.img") == Patched(unit1, {Written(image)}), true) << "unit 1 updated";
    EXPECT_EQ(run.Read("hub/unit2.img") == unit2, true) << "unit 2 left as it was";
}

}  // namespace
}  // namespace nuv::testing
