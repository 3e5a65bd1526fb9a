// The built program after an earlier run left its state behind: a pending
// update record that is stale, a refusal, a store that cannot be written.
// What one run leaves must never make the next one downgrade a device, call
// a half-written one up to date, or refuse a repair for ever.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "e2e/built_program.h"
#include "e2e/e2e_images.h"
#include "e2e/e2e_run.h"

namespace nuv::testing {
namespace {

using Lines = std::vector<std::string>;

const std::string kProject = "[CHECKVERSION]\nPROJECTNAME1=SH\n";

struct KeptStateCase {
    const char* name;
    std::string image;                    // fw.bin's version
    std::string device;                   // the flash's version
    std::string deviceKeys;               // of [DEVICE1], besides its flash file
    std::optional<std::string> pending;   // what an earlier run left
    uint32_t exitCode;
    bool updated;                         // the flash holds the image afterwards
    std::optional<std::string> pendingAfter;
};

const KeptStateCase kCases[] = {
    // Repaired elsewhere (or another device): its own newer version decides.
    {"a stale record does not downgrade a newer device", "SH1.10", "SH1.20", "", "SH1.10", 35, false, "SH1.10"},
    {"a stale record beside a newer image", "SH1.30", "SH1.20", "", "SH1.10", 0, true, std::nullopt},
    // The device shows its old version: the record's image finishes the update.
    {"a record over the old version", "SH1.10", "SH1.05", "", "SH1.10", 0, true, std::nullopt},
    // The record speaks of a device: with none answering, the run says so at
    // once, and a device arriving later is not written unread.
    {"a record and no device", "SH1.10", "SH1.05", "ARRIVEAFTER=4000\n", "SH1.10", 32, false, "SH1.10"},
};

TEST(KeptState, TheNextRunJudgesTheDeviceItFinds) {
    for (const KeptStateCase& c : kCases) {
        SCOPED_TRACE(c.name);
        E2eRun run;
        const Bytes image = Firmware(c.image);
        const Bytes old = OldFlash(image, c.device);
        run.Write("DRAV.ini", kProject);
        run.Write("fw.bin", image);
        run.Write("hub/flash.img", old);
        run.Write("hub/hub.ini", "[DEVICE1]\nFLASHFILE=flash.img\n" + c.deviceKeys);
        if (c.pending) PlantVersionRecord(run.stateHome(), "FWVerPending", *c.pending);

        const ProgramRun result = run.Run();

        ASSERT_TRUE(result.started) << result.standardError;
        EXPECT_EQ(result.exitCode, c.exitCode) << result.standardError;
        EXPECT_EQ(run.Read("hub/flash.img") == (c.updated ? Patched(old, {Written(image)}) : old), true);
        EXPECT_EQ(run.PendingRecord(), c.pendingAfter);
    }
}

// A refused image changes nothing, so it leaves no record: an older image
// that fits the device updates it in the next run.
TEST(KeptState, ARefusalLeavesTheRepairOpen) {
    E2eRun run;
    const Bytes older = Firmware("SH1.07");
    const Bytes old = OldFlash(older, "SH1.05");
    const Bytes refused = Firmware("SH1.10", kImageSize, {{0x100, 0x101, static_cast<uint8_t>(older[0x100] ^ 1)}});
    run.Write("DRAV.ini", kProject);
    run.Write("hub/flash.img", old);
    run.Write("hub/hub.ini", "[DEVICE1]\nFLASHFILE=flash.img\n");

    run.Write("fw.bin", refused);
    const ProgramRun first = run.Run();
    ASSERT_TRUE(first.started) << first.standardError;
    EXPECT_EQ(first.exitCode, 163u) << first.standardError;
    EXPECT_EQ(run.PendingRecord(), std::nullopt);

    // Plugged in again it starts its firmware, untouched, and shows 1.05.
    EXPECT_EQ(run.Read("hub/flash.img") == old, true);
    std::filesystem::remove(run.folder.Path("fw.bin"));
    run.Write("fit.bin", older);
    const ProgramRun second = run.Run();
    ASSERT_TRUE(second.started) << second.standardError;
    EXPECT_EQ(second.exitCode, 0u) << second.standardError;
    EXPECT_EQ(run.VersionRecord(), "SH1.07");
}

#ifndef _WIN32
// A store that refuses the pending record (here a file where its folder
// belongs): the update must not start, since a cut would leave nothing to
// tell the next run that the device is half-written.
TEST(KeptState, AnUpdateThatCannotBeRecordedTouchesNoFlash) {
    E2eRun run;
    const Bytes image = Firmware("SH1.10");
    const Bytes old = OldFlash(image, "SH1.05");
    run.Write("fw.bin", image);
    run.Write("hub/flash.img", old);
    run.Write("hub/hub.ini", "[DEVICE1]\nFLASHFILE=flash.img\n");
    const std::filesystem::path store =
        std::filesystem::path(run.stateHome()) / "NUVDravFlasher/registry/HKEY_LOCAL_MACHINE/SOFTWARE/NUV/DRAV";
    std::filesystem::remove_all(store);
    std::filesystem::create_directories(store.parent_path());
    std::ofstream(store) << "not a folder";

    const ProgramRun result = run.Run();

    ASSERT_TRUE(result.started) << result.standardError;
    EXPECT_EQ(result.exitCode, 44u) << result.standardError;
    EXPECT_EQ(run.Read("hub/flash.img") == old, true) << "nothing erased or written";
    const Lines log = run.LastResultLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].rfind("Cannot write HKEY_LOCAL_MACHINE\\SOFTWARE\\NUV\\DRAV\\FWVerPending - ", 0), 0u) << log[0];
    EXPECT_EQ(log[1], "The update was not started: its record could not be written.");
}
#endif

}  // namespace
}  // namespace nuv::testing
