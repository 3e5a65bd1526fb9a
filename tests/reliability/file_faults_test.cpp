// The file-fault sweep's faults must do what they name, reach the record
// store through the file system, and a faulted run must be judged and
// followed as a faulted request is.
#include "reliability/file_faults.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/file_record_store.h"
#include "platform/native_file_system.h"
#include "platform/temp_folder.h"
#include "reliability/fault_sweep.h"

namespace nuv::reliability {
namespace {

using nuv::testing::TempFolder;

// The key the record-store test writes under; it is passed unchanged to WriteString and
// ReadString, both rooted at the folder's "HKLM".
const char* const kKey = "SOFTWARE\\NUV\\DRAV";

// Builds a plan that faults only the first call of the given kind on the given file; the tests
// that use At aim only at first calls.
FileFaultPlan At(FileCall call, const std::string& file, FileFault fault) { return {{call, file, 1}, fault}; }

// Each case writes "new value!" to target.new and then replaces target with it, with one fault on
// one of those two calls: a refused write makes no file, a full disk or a cut write leaves the
// first five bytes "new v", a failed write leaves an empty file, and both rename faults leave
// target old beside a complete target.new.
TEST(FileFaults, EachFaultLeavesTheFileAsItSays) {
    const struct {
        const char* name;
        FileFaultPlan plan;
        // Whether the fault ends in a PowerCut exception rather than in a failed call.
        bool cut;
        const char* target;   // "target" afterwards; nullptr: absent
        const char* beside;   // "target.new" afterwards; nullptr: absent
    } cases[] = {
        {"write refused", At(FileCall::Write, "target.new", FileFault::Denied), false, "old", nullptr},
        {"disk full", At(FileCall::Write, "target.new", FileFault::NoSpace), false, "old", "new v"},
        {"write failed", At(FileCall::Write, "target.new", FileFault::IoError), false, "old", ""},
        {"power cut while writing", At(FileCall::Write, "target.new", FileFault::CutShort), true, "old", "new v"},
        {"power cut at the rename", At(FileCall::Replace, "target", FileFault::RenameLost), true, "old", "new value!"},
        {"rename refused", At(FileCall::Replace, "target", FileFault::Denied), false, "old", "new value!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.Write("target", "old");
        const auto native = MakeNativeFileSystem();
        FaultingFileSystem files(*native, folder.Path(""), c.plan);
        std::string reason;
        bool cut = false;
        // ReplaceFile runs only after a whole write, as a caller would order them; a PowerCut
        // thrown from either call ends the sequence here.
        try {
            if (files.WriteWholeFile(folder.Path("target.new"), "new value!", reason))
                files.ReplaceFile(folder.Path("target.new"), folder.Path("target"), reason);
        } catch (const PowerCut&) {
            cut = true;
        }
        // Every plan names a call the sequence makes, so the fault must have been injected in
        // every case.
        EXPECT_TRUE(files.injected());
        EXPECT_EQ(cut, c.cut);
        // The file system's own flag must agree with whether the exception was seen.
        EXPECT_EQ(files.powerCut(), c.cut);
        EXPECT_EQ(folder.Read("target"), c.target);
        EXPECT_EQ(folder.Exists("target.new"), c.beside != nullptr);
        if (c.beside) EXPECT_EQ(folder.Read("target.new"), c.beside);
        // After a power cut nothing more happens.
        if (c.cut) {
            // Even a file that no plan names is refused once the power is cut.
            EXPECT_FALSE(files.WriteWholeFile(folder.Path("other"), "x", reason));
            EXPECT_FALSE(folder.Exists("other"));
        }
    }
}

// Nine reads of one file give sites at the first, fifth and ninth; a single write gives only its
// #1, and the time-stamped log name is recorded as the pattern NUVDRAVlog*.txt.
TEST(FileFaults, SitesAreTheFirstMiddleAndLastCallOfEachKindOnEachFile) {
    TempFolder folder;
    folder.Write("DRAV.ini", "[OPTION]\n");
    const auto native = MakeNativeFileSystem();
    // No plan: the file system only records the calls it passes on.
    FaultingFileSystem files(*native, folder.Path(""), std::nullopt);
    std::string bytes, reason;
    for (int i = 0; i < 9; ++i) files.ReadWholeFile(folder.Path("DRAV.ini"), bytes, reason);
    files.WriteWholeFile(folder.Path("NUVDRAVlog20310506070809.txt"), "Success\r\n", reason);
    const std::vector<FileSite> sites = FileSitesOf(files.calls());
    std::vector<std::string> names;
    for (const FileSite& site : sites) names.push_back(site.Name());
    EXPECT_EQ(names, (std::vector<std::string>{"read DRAV.ini #1", "read DRAV.ini #5", "read DRAV.ini #9",
                                               "write NUVDRAVlog*.txt #1"}));
    const std::optional<FileSite> named = FileSiteNamed("write NUVDRAVlog*.txt #1");
    ASSERT_TRUE(named);
    // A name parsed back by FileSiteNamed must match the recorded site, so a site can be given by
    // its name alone.
    EXPECT_TRUE(SameSite(*named, sites.back()));
}

// The store writes every value through the replace path: a fault at any of
// its file operations leaves the old value or the new one, never a part.
TEST(FileFaults, TheRecordStoreKeepsAWholeValueWhateverBefallsItsFiles) {
    // The calls of one clean write become the sites of the sweep; its folder and file system are
    // dropped before the faulted runs start.
    std::vector<FileSite> calls;
    {
        TempFolder folder;
        const auto native = MakeNativeFileSystem();
        FaultingFileSystem files(*native, folder.Path(""), std::nullopt);
        FileRecordStore store(folder.Path("HKLM"), files);
        std::string reason;
        ASSERT_TRUE(store.WriteString(kKey, "FWVerPending", "ABC1.10", reason)) << reason;
        calls = files.calls();
    }
    ASSERT_GE(calls.size(), 3u);
    for (const FileSite& site : calls) {
        for (FileFault fault : AllFileFaults()) {
            if (!FileFaultFits(site.call, fault)) continue;
            SCOPED_TRACE(site.Name() + ", " + FileFaultName(fault));
            TempFolder folder;
            const auto native = MakeNativeFileSystem();
            std::string reason;
            // Seeds the old value through the native file system, so every faulted write has a
            // whole value to keep.
            FileRecordStore(folder.Path("HKLM"), *native).WriteString(kKey, "FWVerPending", "ABC1.05", reason);
            FaultingFileSystem files(*native, folder.Path(""), FileFaultPlan{site, fault});
            FileRecordStore store(folder.Path("HKLM"), files);
            try {
                store.WriteString(kKey, "FWVerPending", "ABC1.10", reason);
            } catch (const PowerCut&) {
            }
            std::string value;
            // Reads back through a fresh store on the native file system, so only what lies on
            // disk counts.
            EXPECT_EQ(FileRecordStore(folder.Path("HKLM"), *native).ReadString(kKey, "FWVerPending", value, reason),
                      RecordRead::Found);
            EXPECT_TRUE(value == "ABC1.05" || value == "ABC1.10") << value;
        }
    }
}

// A result log the disk refused is said on standard error: the run keeps its
// code. A power cut ends the run where it falls; the next run recovers.
TEST(FileFaults, AFaultedRunIsJudgedAndFollowedAsAFaultedRequestIs) {
    const std::vector<SweepScenario> scenarios = SweepScenarios();
    RunFolder folder("file-faults-test");
    const SweepScenario update = WithFileOutputs(*FindScenario(scenarios, "rule-s"), folder.path());

    const CaseResult logLost =
        RunCase(update, "", false, folder.path(), false, At(FileCall::Write, "NUVDRAVlog*.txt", FileFault::IoError));
    EXPECT_TRUE(logLost.run.fileFaultInjected);
    EXPECT_EQ(logLost.run.exitCode, 0u);
    EXPECT_NE(logLost.run.errors.find("Cannot write the result log"), std::string::npos);
    EXPECT_TRUE(logLost.problems.empty()) << logLost.problems.front();
    // Exit 0 means the run did not fail, so no clean run follows it.
    EXPECT_FALSE(logLost.recoveryTried);

    const FileFaultPlan cut =
        At(FileCall::Replace, "registry/HKEY_LOCAL_MACHINE/SOFTWARE/NUV/DRAV/FWVerPending", FileFault::RenameLost);
    const CaseResult powerCut = RunCase(update, "", false, folder.path(), false, cut);
    EXPECT_TRUE(powerCut.run.powerCut);
    EXPECT_EQ(powerCut.run.exitCode, 40u);
    EXPECT_EQ(powerCut.run.flash, update.scene.flashBefore);   // cut before the first erase
    // The .new file left behind shows the cut fell after the value was written and before its
    // rename.
    EXPECT_TRUE(powerCut.run.storeFiles.count("HKEY_LOCAL_MACHINE/SOFTWARE/NUV/DRAV/FWVerPending.new"));
    ASSERT_TRUE(powerCut.recoveryTried);
    EXPECT_TRUE(powerCut.recovered) << powerCut.recovery.errors;
    EXPECT_TRUE(powerCut.problems.empty()) << powerCut.problems.front();
}

}  // namespace
}  // namespace nuv::reliability
