// The built program never lets an output replace what it keeps for itself:
// the executable (here a hard link of the build's, as it is placed), the
// version records in its state folder, and the update lock's file. Each is
// refused with 2 and one line before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/e2e_run.h"

namespace nuv::testing {
namespace {

namespace fs = std::filesystem;

TEST(OwnFiles, NoOutputReplacesTheProgramOrWhatItKeeps) {
    E2eRun run;
    run.Write("hub/hub.ini", "[DEVICE1]\nFLASHFILE=flash.img\n");
    const std::string exe = (fs::path(run.folder.path()) / fs::path(BuiltProgramFile()).filename()).string();
    const std::string programBytes = run.folder.Read(fs::path(exe).filename().string());
    struct Case {
        std::string option;
        std::string why;
    };
    std::vector<Case> cases = {
        {"--report=" + exe, "is the program itself"},
        {"--record=" + exe, "is the program itself"},
    };
#ifndef _WIN32
    const std::string state = run.stateHome() + "/NUVDravFlasher";
    const std::string records = state + "/registry";
    const std::string fwVer = records + "/HKEY_LOCAL_MACHINE/SOFTWARE/NUV/DRAV/FWVer";
    fs::create_directories(fs::path(fwVer).parent_path());
    std::ofstream(fwVer, std::ios::binary) << "1.05";
    const std::string linked = run.folder.Path("fwver-link");
    fs::create_hard_link(fwVer, linked);
    const std::string recordsFolder = "the folder of the program's version records " + records;
    cases.push_back({"--report=" + fwVer, "lies in " + recordsFolder});
    cases.push_back({"--record=" + fwVer + "Pending.new", "lies in " + recordsFolder});
    cases.push_back({"--report=" + linked, "is another name of a file in " + recordsFolder});
    cases.push_back({"--record=" + state, "is the program's state folder " + state});
    cases.push_back({"--report=" + run.folder.Path("hub/flash.img.lock"), "is the update lock file"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        const ProgramRun refused = RunPlacedProgram(
            run.folder.path(), {"/S", "--simulate=" + run.folder.Path("hub/hub.ini"), "--virtual-time", c.option},
            run.stateHome());
        EXPECT_EQ(refused.exitCode, 2u);
        EXPECT_EQ(refused.standardError.substr(0, refused.standardError.find_first_of("\r\n")), c.option + " " + c.why);
        EXPECT_FALSE(run.folder.Exists("hub/flash.img")) << "the run did not start";
#ifndef _WIN32
        EXPECT_EQ(ReadVersionRecord(run.stateHome()), "1.05");
#endif
    }
    EXPECT_EQ(run.folder.Read(fs::path(exe).filename().string()), programBytes);
}

}  // namespace
}  // namespace nuv::testing
