/*
 * Tests FileRecordStore over a temporary folder. A key's backslash-separated parts become nested
 * folders under the root, and each value becomes a file named after it that holds exactly the
 * string. A write goes through a scratch file beside the value named with ".new", so a write cut
 * short leaves the old value whole and no scratch file. Links at either name are replaced, never
 * written through. Reads answer Found, Absent or Failed. Names that would leave the root, have an
 * empty part or hold a slash are refused with a reason.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/file_record_store.h"
#include "platform/native_file_system.h"
#include "platform/temp_folder.h"
#include "platform/virtual/refusing_file_system.h"

namespace nuv {
namespace {

using testing::TempFolder;

TEST(FileRecordStore, KeepsEachValueAsAFileUnderItsKeyFolders) {
    TempFolder folder;
    const auto files = MakeNativeFileSystem();
    FileRecordStore store(folder.Path("HKLM"), *files);
    std::string reason;
    ASSERT_TRUE(store.WriteString("SOFTWARE\\NUV\\DRAV", "FWVer", "a longer first version", reason)) << reason;
    // The second value is shorter than the first, so the file must end with the new text and keep
    // no tail of the old one.
    ASSERT_TRUE(store.WriteString("SOFTWARE\\NUV\\DRAV", "FWVer", "1.07\n", reason)) << reason;
    EXPECT_EQ(folder.Read("HKLM/SOFTWARE/NUV/DRAV/FWVer"), "1.07\n");
    // An empty string is still a stored value: the file exists and is empty.
    ASSERT_TRUE(store.WriteString("SOFTWARE\\NUV\\DRAV", "FWVer", "", reason));
    EXPECT_TRUE(folder.Exists("HKLM/SOFTWARE/NUV/DRAV/FWVer"));
    EXPECT_EQ(folder.Read("HKLM/SOFTWARE/NUV/DRAV/FWVer"), "");
}

TEST(FileRecordStore, ReadsAndRemovesAValueWithoutTouchingItsNeighbours) {
    TempFolder folder;
    const auto files = MakeNativeFileSystem();
    FileRecordStore store(folder.Path("HKLM"), *files);
    const std::string key = "SOFTWARE\\NUV\\DRAV";
    std::string value = "untouched";
    std::string reason;
    // With no key folder yet, the read says Absent and leaves value as it was.
    EXPECT_EQ(store.ReadString(key, "FWVerPending", value, reason), RecordRead::Absent) << "no key yet";
    // Removing a value that is not there counts as success.
    EXPECT_TRUE(store.RemoveValue(key, "FWVerPending", reason)) << reason;
    ASSERT_TRUE(store.WriteString(key, "FWVer", "1.07", reason)) << reason;
    // The key folder now exists but the value does not; this is still Absent.
    EXPECT_EQ(store.ReadString(key, "FWVerPending", value, reason), RecordRead::Absent) << "the key, not the value";
    EXPECT_EQ(value, "untouched");

    // Both the empty string and one ending in a line feed read back Found and unchanged, so an
    // empty value is never taken as absence.
    for (const std::string written : {"", "SH 1.10\n"}) {
        ASSERT_TRUE(store.WriteString(key, "FWVerPending", written, reason)) << reason;
        EXPECT_EQ(store.ReadString(key, "FWVerPending", value, reason), RecordRead::Found);
        EXPECT_EQ(value, written);
    }
    EXPECT_TRUE(store.RemoveValue(key, "FWVerPending", reason)) << reason;
    EXPECT_EQ(store.ReadString(key, "FWVerPending", value, reason), RecordRead::Absent);
    EXPECT_FALSE(folder.Exists("HKLM/SOFTWARE/NUV/DRAV/FWVerPending"));
    // Removing FWVerPending left its neighbour FWVer in the same key folder as it was.
    EXPECT_EQ(folder.Read("HKLM/SOFTWARE/NUV/DRAV/FWVer"), "1.07");
}

// A value that is not a file cannot be read or removed: never taken as absent.
TEST(FileRecordStore, AValueThatIsNotAFileIsAFailureWithAReason) {
    TempFolder folder;
    const auto files = MakeNativeFileSystem();
    folder.MakeFolder("HKLM/SOFTWARE/NUV/DRAV/FWVerPending");
    // The folder in place of the value holds a file, so it is neither a readable value nor a
    // simple removal.
    folder.Write("HKLM/SOFTWARE/NUV/DRAV/FWVerPending/inside", "x");
    FileRecordStore store(folder.Path("HKLM"), *files);
    std::string value;
    std::string reason;
    EXPECT_EQ(store.ReadString("SOFTWARE\\NUV\\DRAV", "FWVerPending", value, reason), RecordRead::Failed);
    EXPECT_FALSE(reason.empty());
    // Cleared so the remove check has to give a reason of its own.
    reason.clear();
    EXPECT_FALSE(store.RemoveValue("SOFTWARE\\NUV\\DRAV", "FWVerPending", reason));
    EXPECT_FALSE(reason.empty());
}

TEST(FileRecordStore, RefusesWhatItCannotStoreWithAReason) {
    TempFolder folder;
    const auto files = MakeNativeFileSystem();
    folder.Write("blocked", "a file where a key folder should go");
    const struct {
        std::string root, key, value;
    } cases[] = {
        {folder.Path("HKLM"), "SOFTWARE\\..\\..\\x", "FWVer"},
        {folder.Path("HKLM"), "SOFTWARE\\\\NUV", "FWVer"},
        {folder.Path("HKLM"), "SOFTWARE\\NUV", "a/b"},
        {folder.Path("blocked"), "SOFTWARE\\NUV\\DRAV", "FWVer"},
    };
    for (const auto& c : cases) {
        FileRecordStore store(c.root, *files);
        std::string reason;
        EXPECT_FALSE(store.WriteString(c.key, c.value, "v", reason)) << c.key;
        EXPECT_FALSE(reason.empty());
    }
    // Names that would leave the root are refused for reading and removing too.
    for (const auto& c : cases) {
        // Only the three name cases under the HKLM root; the blocked root is about writing only.
        if (c.root != folder.Path("HKLM")) continue;
        FileRecordStore store(c.root, *files);
        std::string value;
        std::string reason;
        EXPECT_EQ(store.ReadString(c.key, c.value, value, reason), RecordRead::Failed) << c.key;
        EXPECT_FALSE(store.RemoveValue(c.key, c.value, reason)) << c.key;
        EXPECT_FALSE(reason.empty());
    }
    // From HKLM, SOFTWARE\..\..\x would resolve to x in the temporary folder itself, so that file
    // must not exist.
    EXPECT_FALSE(folder.Exists("x"));
}

// A full disk cuts the new value short in the file written beside it: the
// value stays the old one, whole, and the part is cleared away.
TEST(FileRecordStore, AWriteCutShortLeavesTheOldValueWhole) {
    TempFolder folder;
    const auto native = MakeNativeFileSystem();
    RefusingFileSystem files(*native);
    FileRecordStore store(folder.Path("HKLM"), files);
    const std::string key = "SOFTWARE\\NUV\\DRAV";
    std::string reason;
    ASSERT_TRUE(store.WriteString(key, "FWVerPending", "ABC1.05", reason)) << reason;
    // Three bytes is fewer than the seven of "ABC1.10". The shared "ABC" means a partly written
    // value would still start like the old one, so only the full comparison below tells them
    // apart.
    files.LeaveFreeSpace(3);
    EXPECT_FALSE(store.WriteString(key, "FWVerPending", "ABC1.10", reason));
    // The reason must contain the disk-full text, and may add more around it.
    EXPECT_NE(reason.find(kDiskFullReason), std::string::npos) << reason;
    std::string value;
    EXPECT_EQ(store.ReadString(key, "FWVerPending", value, reason), RecordRead::Found);
    EXPECT_EQ(value, "ABC1.05");
    EXPECT_FALSE(folder.Exists("HKLM/SOFTWARE/NUV/DRAV/FWVerPending.new"));
}

// A link in place of a value, or of the file written beside it, is replaced;
// its target is left untouched.
TEST(FileRecordStore, NeverWritesThroughALink) {
    TempFolder folder;
    const auto files = MakeNativeFileSystem();
    const std::string target = folder.Write("target", "keep");
    folder.MakeFolder("HKLM/SOFTWARE/NUV/DRAV");
    std::error_code error;
    for (const char* name : {"FWVer", "FWVerPending.new"}) {
        // Both the value's own name and its scratch name are made links to the same target.
        std::filesystem::create_symlink(target, folder.Path(std::string("HKLM/SOFTWARE/NUV/DRAV/") + name), error);
        // Where symbolic links cannot be made, the test skips instead of failing.
        if (error) GTEST_SKIP() << "this system makes no symbolic links here: " << error.message();
    }
    FileRecordStore store(folder.Path("HKLM"), *files);
    std::string reason;
    ASSERT_TRUE(store.WriteString("SOFTWARE\\NUV\\DRAV", "FWVer", "1.07", reason)) << reason;
    ASSERT_TRUE(store.WriteString("SOFTWARE\\NUV\\DRAV", "FWVerPending", "1.10", reason)) << reason;
    EXPECT_EQ(folder.Read("target"), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(folder.Path("HKLM/SOFTWARE/NUV/DRAV/FWVer")));
    EXPECT_EQ(folder.Read("HKLM/SOFTWARE/NUV/DRAV/FWVer"), "1.07");
    EXPECT_EQ(folder.Read("HKLM/SOFTWARE/NUV/DRAV/FWVerPending"), "1.10");
}

// The file written beside a value is made afresh: one already there under
// its name, another name of someone's file, is removed, not written through.
TEST(FileRecordStore, AScratchFileAlreadyThereIsNeverWrittenThrough) {
    TempFolder folder;
    const auto files = MakeNativeFileSystem();
    const std::string someones = folder.Write("someones.txt", "keep");
    folder.MakeFolder("HKLM/SOFTWARE/NUV/DRAV");
    std::error_code error;
    // The hard link at the scratch name shares someones.txt's content, so writing into it would
    // change that file too.
    std::filesystem::create_hard_link(someones, folder.Path("HKLM/SOFTWARE/NUV/DRAV/FWVer.new"), error);
    if (error) GTEST_SKIP() << "this file system makes no hard links here: " << error.message();
    FileRecordStore store(folder.Path("HKLM"), *files);
    std::string reason;
    ASSERT_TRUE(store.WriteString("SOFTWARE\\NUV\\DRAV", "FWVer", "1.07", reason)) << reason;
    EXPECT_EQ(folder.Read("someones.txt"), "keep");
    EXPECT_EQ(folder.Read("HKLM/SOFTWARE/NUV/DRAV/FWVer"), "1.07");
    EXPECT_FALSE(folder.Exists("HKLM/SOFTWARE/NUV/DRAV/FWVer.new"));
}

}  // namespace
}  // namespace nuv
