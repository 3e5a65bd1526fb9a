// The built program over more than one device state: an update cut off by
// unplugging and finished by the next run, and a dock that brings two units
// holding different versions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_images.h"
#include "e2e/e2e_run.h"

namespace nuv::testing {
namespace {

using Lines = std::vector<std::string>;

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
    run.Write("hub/unit1.img", unit1);
    run.Write("hub/unit2.img", unit2);
    run.Write("hub/hub.ini",
              "[SIMULATION]\nENDAFTER=120000\n"
              "[DEVICE1]\nFLASHFILE=unit1.img\nDOCKREMOVEAFTER=5000\nDOCKNEXTAFTER=3000\nDOCKUNITS=2\n"
              "[DEVICE1.UNIT2]\nFLASHFILE=unit2.img\n");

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

}  // namespace
}  // namespace nuv::testing
