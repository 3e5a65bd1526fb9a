// Files that cannot be used, each through the whole program under "/S":
// every run ends by itself with a clear line and a non-zero code, and never
// reports success for a device it did not update.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/config_file.h"
#include "app/exit_code.h"
#include "app/result_log.h"
#include "entry/entry.h"
#include "platform/virtual/refusing_file_system.h"
#include "ui/sequencer_rig.h"

namespace nuv {
namespace {

using testing::FirmwareImage;
using testing::SequencerRig;

struct BadInputCase {
    const char* name;
    std::function<void(SequencerRig&)> spoil;
    // The clear line, with {dir} standing for the executable's folder and
    // {sep} for the platform's separator.
    std::string line;
};

std::string Expand(std::string text, const std::string& dir) {
    const auto replace = [&](const std::string& mark, const std::string& with) {
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + with.size()))
            text.replace(at, mark.size(), with);
    };
    replace("{dir}", dir);
    replace("{sep}", dir.substr(dir.size() - 1));
    return text;
}

RefusingFileSystem& Files(SequencerRig& r) { return r.sim.virtualHost.files; }

// An error that ends the start-up run: 37, the line on standard error and in
// the result log, the device left alone.
TEST(BadInput, FilesTheRunCannotUseEndItWithCode37AndTheLine) {
    const BadInputCase cases[] = {
        {"locked image", [](SequencerRig& r) { Files(r).Lock(r.folder.Path("fw.bin")); },
         "Cannot read {dir}fw.bin - " + std::string(kLockedReason)},
        {"unreadable image folder", [](SequencerRig& r) { Files(r).DenyListing(r.folder.path()); },
         "Cannot read the folder {dir} - " + std::string(kAccessDeniedReason)},
        {"unreadable board folder",
         [](SequencerRig& r) {
             r.Config("[OPTION]\nPELMORA_BCDDEVICE=1\nPELMORA_DEFAULTPATCH=2\n");
             Files(r).DenyListing(r.folder.MakeFolder("Old_PCB"));
         },
         "Cannot read the folder {dir}Old_PCB{sep} - " + std::string(kAccessDeniedReason)},
        {"DRAV.ini is a folder", [](SequencerRig& r) { r.folder.MakeFolder("DRAV.ini"); },
         "Cannot read the configuration file {dir}DRAV.ini - it is a folder"},
        {"DRAV.ini is binary",
         [](SequencerRig& r) { r.Config(std::string("MZ\x90\0\x03\0\0\0[CLOSEAPP]\nFAIL=0\n", 23)); },
         "Cannot read the configuration file {dir}DRAV.ini - no section can be read in it"},
        {"DRAV.ini is locked",
         [](SequencerRig& r) {
             r.Config("[CLOSEAPP]\nFAIL=0\n");
             Files(r).Lock(r.folder.Path("DRAV.ini"));
         },
         "Cannot read the configuration file {dir}DRAV.ini - " + std::string(kLockedReason)},
    };
    for (const BadInputCase& c : cases) {
        SCOPED_TRACE(c.name);
        SequencerRig r({"/S"});
        const std::vector<uint8_t> image = FirmwareImage("ABC1.10");
        r.Image("fw.bin", image);
        const int device = r.hub.AddDevice(testing::OldDeviceFor(image, "ABC1.05"));
        c.spoil(r);
        r.loop().SetTimeLimit(3600000);

        EXPECT_EQ(RunProgram(r.program), exit_codes::kStartupError);
        EXPECT_EQ(r.loop().ending(), LoopEnding::Closed);
        const std::string line = Expand(c.line, r.folder.path());
        EXPECT_NE(r.sim.virtualHost.system.stderrText.find(line + "\n"), std::string::npos)
            << r.sim.virtualHost.system.stderrText;
        EXPECT_EQ(r.LastResultLog(), line + "\r\n");
        EXPECT_EQ(r.hub.ModeOf(device), sim::HubMode::Application);
        const std::vector<uint8_t> before = testing::OldDeviceFor(image, "ABC1.05").flash;
        const std::vector<uint8_t>& flash = r.hub.device(device).flash();
        EXPECT_TRUE(std::equal(before.begin(), before.end(), flash.begin())) << "the flash was not touched";
    }
}

// A result log that cannot be written does not change the outcome's code: a
// script run from a read-only share must still tell a verified device from a
// failed one. The reason and the log's lines reach standard error.
TEST(BadInput, AResultLogThatCannotBeWrittenKeepsTheOutcomeAndPutsItsLinesOnStandardError) {
    const struct {
        const char* name;
        bool image;
        void (*refuse)(SequencerRig&);
        const char* reason;
        const char* logLine;
        uint32_t exitCode;
    } cases[] = {
        {"read-only folder, no image", false, [](SequencerRig& r) { Files(r).MakeReadOnly(r.folder.path()); },
         kAccessDeniedReason, "Can not find update file.", exit_codes::kNoImage},
        {"full disk, no image", false, [](SequencerRig& r) { Files(r).LeaveFreeSpace(3); }, kDiskFullReason,
         "Can not find update file.", exit_codes::kNoImage},
        {"read-only folder, device updated", true, [](SequencerRig& r) { Files(r).MakeReadOnly(r.folder.path()); },
         kAccessDeniedReason, "Success", 0},
        {"full disk, device updated", true, [](SequencerRig& r) { Files(r).LeaveFreeSpace(0); }, kDiskFullReason,
         "Success", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SequencerRig r({"/S"});
        const std::vector<uint8_t> image = FirmwareImage("ABC1.10");
        if (c.image) {
            r.Image("fw.bin", image);
            r.hub.AddDevice(testing::OldDeviceFor(image, "ABC1.05"));
        }
        c.refuse(r);
        r.loop().SetTimeLimit(3600000);

        EXPECT_EQ(RunProgram(r.program), c.exitCode);
        EXPECT_EQ(r.loop().ending(), LoopEnding::Closed);
        const std::string& err = r.sim.virtualHost.system.stderrText;
        const std::string head = "Cannot write the result log " + r.folder.path() + "NUVDRAVlog";
        const size_t at = err.find(head);
        ASSERT_NE(at, std::string::npos) << err;
        const size_t lineEnd = err.find('\n', at);
        EXPECT_NE(err.substr(at, lineEnd - at).find(std::string(".txt - ") + c.reason + "; its lines follow:"),
                  std::string::npos)
            << err;
        EXPECT_NE(err.find(std::string(c.logLine) + "\n", lineEnd), std::string::npos) << err;
    }
}

}  // namespace
}  // namespace nuv
