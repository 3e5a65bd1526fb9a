#include "ui/image_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/path_separator.h"
#include "ui/sequencer_rig.h"

namespace nuv {
namespace {

using testing::DeviceWithVersion;
using testing::FirmwareImage;
using testing::SequencerRig;

std::vector<std::string> Listed(const ImageSelection& selection) {
    std::vector<std::string> names(selection.candidateFiles.begin(),
                                   selection.candidateFiles.begin() + selection.listedCount);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SearchCandidates, CountsOnlyPlainBinFilesAndAtMostSixteen) {
    SequencerRig r;
    for (const char* name : {"a.bin", "b.bin", "FW.BIN", "c.binx", ".hidden.bin", "notes.txt"})
        r.folder.Write(name, "x");
    r.folder.MakeFolder("folder.bin");
    ImageSelection selection;
    SearchCandidates(r.program, selection, r.folder.path(), false);
    EXPECT_EQ(selection.listedCount, 2);
    EXPECT_EQ(selection.result, SelectionResult::Several);
    EXPECT_EQ(Listed(selection), (std::vector<std::string>{"a.bin", "b.bin"}));

    for (int i = 0; i < 17; ++i) r.folder.Write("many" + std::to_string(i) + ".bin", "x");
    SearchCandidates(r.program, selection, r.folder.path(), false);
    EXPECT_EQ(selection.listedCount, 16);
}

// "/F" names a candidate without regard to case; the file is then read by the
// name it is listed under, so a case-sensitive file system finds it too.
TEST(SelectUpdateImage, FileSwitchChoosesByNameOnly) {
    const struct {
        const char* argument;
        const char* chosen;   // nullptr: none chosen
    } cases[] = {
        {"/FB.BIN", "b.bin"}, {"/fb.bin", "b.bin"}, {"/Fc.bin", nullptr}, {"/F", nullptr}, {"/Fa", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        SequencerRig r({c.argument});
        r.Image("a.bin", FirmwareImage("A", 1));
        r.Image("b.bin", FirmwareImage("B", 2));
        r.program.settings.ProjectNames[0] = "A";   // the file rule comes first
        const ImageSelection selection = SelectUpdateImage(r.program);
        EXPECT_EQ(selection.result, c.chosen ? SelectionResult::Chosen : SelectionResult::NoneChosen);
        if (c.chosen) {
            EXPECT_EQ(CandidatePath(selection, 0), r.folder.Path(c.chosen));
        }
        EXPECT_EQ(r.program.session.connectionState, ConnectionState::NeverConnected);
    }
}

// Versions compare as decimal numbers after the project name; the first
// newer candidate is chosen, none newer is "up to date".
TEST(SelectUpdateImage, VersionRuleComparesNumbersAfterTheProjectName) {
    const struct {
        const char* name;
        const char* device;   // nullptr: no device
        std::vector<const char*> candidates;
        SelectionResult result;
        const char* chosen;
        int32_t versionDecision;
    } cases[] = {
        {"a newer candidate", "ABC1.05", {"ABC1.04", "ABC1.10"}, SelectionResult::Chosen, "ABC1.10", 1},
        {"none newer", "ABC1.05", {"ABC1.04", "ABC1.05"}, SelectionResult::UpToDate, nullptr, 0},
        {"no candidate of the project", "ABC1.05", {"DEF1.10"}, SelectionResult::NoneChosen, nullptr, -1},
        {"1.9 is newer than 1.10", "ABC1.10", {"ABC1.9"}, SelectionResult::Chosen, "ABC1.9", 1},
        {"no device", nullptr, {"ABC1.10"}, SelectionResult::NoneChosen, nullptr, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SequencerRig r;
        r.program.settings.ProjectNames = {"ABC", "DEF", "GHI", "JKL", "MNO", "PQR", "STU", "VWX",
                                           "YZA", "BCD", "EFG", "HIJ", "KLM", "NOP", "QRS", "TUV"};
        for (size_t i = 0; i < c.candidates.size(); ++i)
            r.Image("c" + std::to_string(i) + ".bin", FirmwareImage(c.candidates[i], static_cast<uint32_t>(i)));
        if (c.device) r.hub.AddDevice(DeviceWithVersion(c.device));
        const ImageSelection selection = SelectUpdateImage(r.program);
        EXPECT_EQ(selection.result, c.result);
        EXPECT_EQ(selection.versionDecision, c.versionDecision);
        if (c.chosen) {
            const std::string chosen = r.folder.Read(selection.candidateFiles[0]);
            EXPECT_EQ(chosen.substr(0x3100, std::string(c.chosen).size()), c.chosen);
        }
        EXPECT_EQ(r.program.autoState, c.device ? AutoState::EnterFlashMode : AutoState::StartSearch);
        EXPECT_EQ(r.program.projectIndex, c.device ? 0 : -1);
    }
}

// A later selection whose device text names no project compares with the
// project found before: the index lives as long as the process.
TEST(SelectUpdateImage, ProjectIndexIsKeptAcrossSelections) {
    SequencerRig r;
    r.program.settings.ProjectNames = {"ABC", "DEF", "GHI", "JKL", "MNO", "PQR", "STU", "VWX",
                                       "YZA", "BCD", "EFG", "HIJ", "KLM", "NOP", "QRS", "TUV"};
    r.Image("a.bin", FirmwareImage("DEF1.10"));
    const int device = r.hub.AddDevice(DeviceWithVersion("DEF1.05"));
    EXPECT_EQ(SelectUpdateImage(r.program).result, SelectionResult::Chosen);
    EXPECT_EQ(r.program.projectIndex, 1);

    testing::WriteText(r.hub.device(device).flash(), 0x3100, 32, "ZZZ1.20");
    EXPECT_EQ(SelectUpdateImage(r.program).result, SelectionResult::UpToDate) << "1.10 against the 1.20 after DEF's length";
    EXPECT_EQ(r.program.projectIndex, 1);
}

// A device version that cannot be read decides nothing: it is never taken
// as the same version or as an older one.
TEST(SelectUpdateImage, UnreadDeviceVersionDecidesNothing) {
    const struct {
        const char* name;
        bool versionRule;
        SelectionResult result;
    } cases[] = {{"version rule", true, SelectionResult::NoneChosen}, {"same-version rule", false, SelectionResult::Chosen}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SequencerRig r;
        if (c.versionRule) r.program.settings.ProjectNames[0] = "ABC";
        r.program.settings.DoNotUpdateSameVersion = 1;
        r.Image("a.bin", FirmwareImage(""));
        sim::HubConfig config = DeviceWithVersion("");
        sim::RequestRule failingReads;
        failingReads.kind = sim::RequestKind::ReadMemory;
        config.faults.requestRules.push_back(failingReads);
        r.hub.AddDevice(config);
        const ImageSelection selection = SelectUpdateImage(r.program);
        EXPECT_EQ(selection.versionDecision, -1);
        EXPECT_EQ(selection.result, c.result);
        EXPECT_TRUE(r.program.session.connectionState == ConnectionState::Application);
    }
}

TEST(SelectUpdateImage, SameVersionRule) {
    const struct {
        const char* name;
        std::vector<const char*> candidates;
        SelectionResult result;
        bool recorded;
    } cases[] = {
        {"same version", {"ABC1.05"}, SelectionResult::UpToDate, true},
        {"another version", {"ABC1.04"}, SelectionResult::Chosen, false},
        {"two candidates: no comparison", {"ABC1.05", "ABC1.06"}, SelectionResult::Several, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SequencerRig r;
        r.program.settings.DoNotUpdateSameVersion = 1;
        for (size_t i = 0; i < c.candidates.size(); ++i)
            r.Image("c" + std::to_string(i) + ".bin", FirmwareImage(c.candidates[i], static_cast<uint32_t>(i)));
        r.hub.AddDevice(DeviceWithVersion("ABC1.05"));
        EXPECT_EQ(SelectUpdateImage(r.program).result, c.result);
        const auto& records = r.sim.virtualHost.records.values;
        EXPECT_EQ(records.count("SOFTWARE\\NUV\\DRAV\\FWVer") == 1, c.recorded);
        if (c.recorded) {
            EXPECT_EQ(records.at("SOFTWARE\\NUV\\DRAV\\FWVer"), "ABC1.05");
        }
    }
}

// An update begun on this machine and not verified may have written only
// the page with the version text: the device's version is then no reason to
// call it up to date, and the image of that version finishes the update.
// The record of an update begun and not verified stands in for a device
// text that a half-written device can show (its old or the pending version,
// an erased or garbled text); it never makes a device "up to date", and never
// downgrades a device that shows a readable newer version.
TEST(SelectUpdateImage, APendingUpdateIsNeverUpToDate) {
    const struct {
        const char* name;
        bool versionRule;
        std::vector<const char*> candidates;
        const char* chosen;         // nullptr: none chosen (or up to date)
        bool decidedByTheRecord;    // traced
        std::string device = "ABC1.05";
        std::string pending = "ABC1.05";
        bool upToDate = false;
    } cases[] = {
        {"same-version rule", false, {"ABC1.05"}, "ABC1.05", true},
        {"version rule, the device's version among older", true, {"ABC1.04", "ABC1.05"}, "ABC1.05", true},
        {"version rule, a newer one comes first", true, {"ABC1.06", "ABC1.05"}, "ABC1.06", false},
        {"version rule, only older ones", true, {"ABC1.04"}, nullptr, true},
        // The device shows its old version: the pending image finishes the update.
        {"version rule, the device shows the old version", true, {"ABC1.05", "ABC1.10"}, "ABC1.10", true,
         "ABC1.05", "ABC1.10"},
        {"version rule, an erased version text", true, {"ABC1.10"}, "ABC1.10", true, "", "ABC1.10"},
        {"version rule, a garbled version text", true, {"ABC1.10"}, "ABC1.10", true, "\xff\xfe", "ABC1.10"},
        // Repaired elsewhere, or another device: its own readable version decides.
        {"version rule, the device shows a newer version", true, {"ABC1.10"}, nullptr, false, "ABC1.20",
         "ABC1.10", true},
        {"version rule, newer device and a newer image", true, {"ABC1.10", "ABC1.30"}, "ABC1.30", false,
         "ABC1.20", "ABC1.10"},
        // A record that names no comparable version leaves the device's text
        // to compare, still never "up to date".
        {"version rule, a garbled record", true, {"ABC1.05"}, "ABC1.05", true, "ABC1.05", "ABC\x01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SequencerRig r;
        if (c.versionRule) r.program.settings.ProjectNames[0] = "ABC";
        r.program.settings.DoNotUpdateSameVersion = 1;
        for (size_t i = 0; i < c.candidates.size(); ++i)
            r.Image("c" + std::to_string(i) + ".bin", FirmwareImage(c.candidates[i], static_cast<uint32_t>(i)));
        r.hub.AddDevice(DeviceWithVersion(c.device));
        auto& records = r.sim.virtualHost.records.values;
        records["SOFTWARE\\NUV\\DRAV\\FWVerPending"] = c.pending;

        const ImageSelection selection = SelectUpdateImage(r.program);

        EXPECT_EQ(selection.result, c.chosen     ? SelectionResult::Chosen
                                    : c.upToDate ? SelectionResult::UpToDate
                                                 : SelectionResult::NoneChosen);
        if (c.chosen) {
            const std::string chosen = r.folder.Read(selection.candidateFiles[0]);
            EXPECT_EQ(chosen.substr(0x3100, std::string(c.chosen).size()), c.chosen);
        }
        EXPECT_EQ(records.count("SOFTWARE\\NUV\\DRAV\\FWVer"), 0u) << "nothing verified, nothing recorded";
        const std::string line =
            "An update to \"" + c.pending + "\" was begun and not verified: the device's version is not trusted";
        EXPECT_EQ(std::count(r.trace().begin(), r.trace().end(), line), c.decidedByTheRecord ? 1 : 0);
    }
}

// The record speaks of a device this machine was updating: without a device
// that answers there is nothing to compare, and the run says no device.
TEST(SelectUpdateImage, APendingUpdateWithoutADeviceChoosesNothing) {
    SequencerRig r;
    r.program.settings.ProjectNames[0] = "ABC";
    r.Image("new.bin", FirmwareImage("ABC1.10"));
    r.sim.virtualHost.records.values["SOFTWARE\\NUV\\DRAV\\FWVerPending"] = "ABC1.05";

    const ImageSelection selection = SelectUpdateImage(r.program);

    EXPECT_EQ(selection.result, SelectionResult::NoneChosen);
    EXPECT_EQ(selection.versionDecision, -1);
}

// A device found only in flash mode gives no version and runs no firmware:
// the one image beside the program is taken; several stay several, marked so
// that the run can say why none was chosen.
TEST(SelectUpdateImage, VersionRuleTakesTheOnlyImageForADeviceInFlashMode) {
    const struct {
        const char* name;
        std::vector<const char*> candidates;
        SelectionResult result;
    } cases[] = {
        {"one image", {"ABC1.10"}, SelectionResult::Chosen},
        {"two images", {"ABC1.10", "ABC1.20"}, SelectionResult::Several},
        {"no image", {}, SelectionResult::NoneChosen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SequencerRig r;
        r.program.settings.ProjectNames[0] = "ABC";
        for (size_t i = 0; i < c.candidates.size(); ++i)
            r.Image("c" + std::to_string(i) + ".bin", FirmwareImage(c.candidates[i], static_cast<uint32_t>(i)));
        r.hub.AddDevice(DeviceWithVersion("", sim::Family::Default, sim::HubMode::Flash));

        const ImageSelection selection = SelectUpdateImage(r.program);

        EXPECT_EQ(selection.result, c.result);
        EXPECT_TRUE(selection.deviceInFlashMode);
        EXPECT_EQ(r.program.session.connectionState, ConnectionState::Flash);
        if (c.result == SelectionResult::Chosen) {
            EXPECT_EQ(CandidatePath(selection, 0), r.folder.Path("c0.bin"));
        }
    }
}

// The board number (the revision's high byte) against PELMORA_BCDDEVICE
// picks the folder; without a device the default patch does.
TEST(SelectUpdateImage, BoardRuleChoosesTheFolderByRevision) {
    const struct {
        const char* name;
        int revision;   // -1: no device
        uint16_t productId;
        int32_t defaultPatch;
        const char* folder;
        bool defaultPatchUsed;
    } cases[] = {
        {"same board", 0x0102, 0x5150, 1, "Old_PCB", false},
        {"newer board", 0x0205, 0x5150, 1, "New_PCB", false},
        {"older board", 0x0099, 0x5150, 1, "Test_PCB", false},
        {"no device, patch 3", -1, 0x5150, 3, "No_PCB", true},
        {"no device, patch 2", -1, 0x5150, 2, "Old_PCB", true},
        {"device under an alternative ID", 0x0205, 0x7000, 3, "New_PCB", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SequencerRig r;
        Settings& settings = r.program.settings;
        settings.BcdDevice = 1;
        settings.DefaultPatch = c.defaultPatch;
        settings.OtherHWids[2] = "USB\\VID_1EE9&PID_7000";
        const std::string folder = r.folder.MakeFolder(c.folder);
        r.Image(std::string(c.folder) + "/board.bin", FirmwareImage("B"));
        r.Image("beside.bin", FirmwareImage("A"));
        if (c.revision >= 0) {
            sim::HubConfig config = DeviceWithVersion("");
            config.revision = static_cast<uint16_t>(c.revision);
            config.productId = c.productId;
            r.hub.AddDevice(config);
        }
        const ImageSelection selection = SelectUpdateImage(r.program);
        ASSERT_EQ(selection.result, SelectionResult::Chosen);
        EXPECT_EQ(CandidatePath(selection, 0), folder + "board.bin");
        EXPECT_EQ(selection.candidateFiles[0], r.folder.path() + c.folder + kPathSeparator + "board.bin");
        EXPECT_EQ(r.program.runtime.DefaultPatchUsed, c.defaultPatchUsed ? 1 : 0);
        EXPECT_EQ(r.program.runtime.MainHWid, c.productId == 0x7000 ? "USB\\VID_1EE9&PID_7000" : "USB\\VID_1EE9&PID_5150");
        EXPECT_EQ(r.program.session.connectionState, ConnectionState::NeverConnected);
    }
}

// The board an update records is the one this selection read: a later
// selection (the next docked unit) without a revision names none, and a
// device left in flash mode takes the board kept for it.
TEST(SelectUpdateImage, TheBoardFolderBelongsToOneSelection) {
    SequencerRig r;
    Settings& settings = r.program.settings;
    settings.BcdDevice = 1;
    settings.DefaultPatch = 1;
    r.folder.MakeFolder("Old_PCB");
    r.folder.MakeFolder("New_PCB");
    r.Image("Old_PCB/board.bin", FirmwareImage("B"));
    r.Image("New_PCB/board.bin", FirmwareImage("B"));
    sim::HubConfig config = DeviceWithVersion("");
    config.revision = 0x0102;
    r.hub.AddDevice(config);
    SelectUpdateImage(r.program);
    EXPECT_EQ(r.program.boardFolder, "Old_PCB");

    r.hub.device(0).Unplug();
    const ImageSelection next = SelectUpdateImage(r.program);
    EXPECT_EQ(r.program.boardFolder, "") << "a default folder is no board";
    EXPECT_EQ(CandidatePath(next, 0), r.folder.path() + "New_PCB" + kPathSeparator + "board.bin");

    r.sim.virtualHost.records.values["SOFTWARE\\NUV\\DRAV\\FWVerPendingBoard"] = "Old_PCB";
    const ImageSelection kept = SelectUpdateImage(r.program);
    EXPECT_EQ(r.program.boardFolder, "Old_PCB") << "kept by a run that was refused or cut, without a pending version";
    EXPECT_EQ(CandidatePath(kept, 0), r.folder.path() + "Old_PCB" + kPathSeparator + "board.bin");
}

}  // namespace
}  // namespace nuv
