/*
 * Tests the file-system interface against temporary folders. It covers the native implementation's
 * path kinds, whole-file reads and writes, listing, removal and replacement, and how writes treat
 * links, hard links and folders already at the target. It then covers the refusing wrapper, which
 * fails chosen paths over a native one, and the folder search that turns an unreadable listing
 * into an exception. Each test, and each loop case, builds its own TempFolder, so no state carries
 * over. Reasons are only checked to be non-empty, except where a test pins an exact text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/folder_listing.h"
#include "app/frame_fixture.h"
#include "platform/native_file_system.h"
#include "platform/temp_folder.h"
#include "platform/virtual/refusing_file_system.h"

namespace nuv {
namespace {

using testing::FrameFixture;
using testing::TempFolder;

// Reads through the interface and reports a failed read with its reason but still returns the
// bytes; EXPECT rather than ASSERT is used because gtest's ASSERT macros only work in functions
// returning void.
std::string Read(FileSystem& files, const std::string& path) {
    std::string bytes, reason;
    EXPECT_TRUE(files.ReadWholeFile(path, bytes, reason)) << reason;
    return bytes;
}

TEST(NativeFileSystem, KindsReadsWritesAndLists) {
    TempFolder folder;
    const auto files = MakeNativeFileSystem();
    const std::string sub = folder.MakeFolder("Old_PCB");
    const std::string file = folder.Path("a.bin");
    std::string reason;

    // A path under a missing folder is also Missing rather than an error.
    EXPECT_EQ(files->KindOf(folder.Path("none")), PathKind::Missing);
    EXPECT_EQ(files->KindOf(folder.Path("none/deeper")), PathKind::Missing);
    EXPECT_EQ(files->KindOf(sub), PathKind::Folder);
    // Built with an explicit length of 5 so the leading NUL does not end the string; the bytes
    // include a NUL, a CR LF pair and a byte above 0x7F.
    const std::string bytes("\0\r\n\x1A\xFF", 5);
    // Writing a 22-byte content first and then the 5 bytes shows that a second write truncates
    // rather than leaving the old tail.
    ASSERT_TRUE(files->WriteWholeFile(file, "a longer first content", reason)) << reason;
    ASSERT_TRUE(files->WriteWholeFile(file, bytes, reason)) << reason;
    EXPECT_EQ(files->KindOf(file), PathKind::File);
    EXPECT_EQ(Read(*files, file), bytes);

    // A failed read must empty the output, so the buffer starts non-empty to prove it was cleared.
    std::string content = "left alone";
    EXPECT_FALSE(files->ReadWholeFile(folder.Path("none"), content, reason));
    EXPECT_EQ(content, "");
    EXPECT_NE(reason, "");
    // A folder is refused with this exact reason rather than being read as a file.
    EXPECT_FALSE(files->ReadWholeFile(sub, content, reason));
    EXPECT_EQ(reason, "it is a folder");
    // Writing into a folder that does not exist fails instead of creating the parent.
    EXPECT_FALSE(files->WriteWholeFile(folder.Path("none/x.txt"), "x", reason));
    EXPECT_NE(reason, "");

    const FolderListing listing = files->ListFolder(folder.path());
    ASSERT_EQ(listing.status, FolderListing::Status::Listed);
    std::vector<std::string> names;
    // A trailing "/" marks folders, so the sorted names check both the entries and their kinds.
    for (const FolderEntry& entry : listing.entries) names.push_back(entry.name + (entry.folder ? "/" : ""));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Old_PCB/", "a.bin"}));
    EXPECT_EQ(files->ListFolder(folder.Path("none")).status, FolderListing::Status::Missing);
    // Listing a file reports Missing, the same as a path that is not there.
    EXPECT_EQ(files->ListFolder(file).status, FolderListing::Status::Missing);

    // Removing: a file that is gone counts as removed, a folder is never removed as a file.
    EXPECT_TRUE(files->RemoveFile(file, reason)) << reason;
    EXPECT_EQ(files->KindOf(file), PathKind::Missing);
    // Removing the same file again still succeeds.
    EXPECT_TRUE(files->RemoveFile(file, reason)) << reason;
    // Cleared so the check below proves this failing call set a reason itself.
    reason.clear();
    EXPECT_FALSE(files->RemoveFile(sub, reason));
    EXPECT_NE(reason, "");
    EXPECT_EQ(files->KindOf(sub), PathKind::Folder);

    // Replacing: the new file takes the old one's place whole; a missing source leaves the target.
    const std::string fresh = folder.Path("fresh.tmp");
    // kept is written with "old" first so the replacement can be told apart from it.
    const std::string kept = folder.Path("kept.txt");
    ASSERT_TRUE(files->WriteWholeFile(kept, "old", reason)) << reason;
    ASSERT_TRUE(files->WriteWholeFile(fresh, "new", reason)) << reason;
    EXPECT_TRUE(files->ReplaceFile(fresh, kept, reason)) << reason;
    EXPECT_EQ(Read(*files, kept), "new");
    EXPECT_EQ(files->KindOf(fresh), PathKind::Missing);
    reason.clear();
    // fresh was moved by the first ReplaceFile, so this call has no source; kept must still hold
    // "new".
    EXPECT_FALSE(files->ReplaceFile(fresh, kept, reason));
    EXPECT_NE(reason, "");
    EXPECT_EQ(Read(*files, kept), "new");
}

// An output never writes through a link in its place: the link is replaced
// by the file, and what it pointed to is left as it was (or absent).
TEST(NativeFileSystem, WritingReplacesALinkAndLeavesItsTargetAlone) {
    // Three kinds of link target: an existing file, a name that does not exist, and a folder.
    const struct {
        const char* name;
        const char* target;   // relative to the folder
        bool folder;
    } cases[] = {
        {"to a file", "target.txt", false},
        {"to nothing", "absent.txt", false},
        {"to a folder", "sub", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made inside the loop so each case starts from an untouched folder.
        TempFolder folder;
        const auto files = MakeNativeFileSystem();
        folder.Write("target.txt", "keep");
        folder.MakeFolder("sub");
        const std::string link = folder.Path("Mesaage.log");
        std::error_code error;
        // std::filesystem has a separate call for links to folders, which some systems require.
        if (c.folder)
            std::filesystem::create_directory_symlink(folder.Path(c.target), link, error);
        else
            std::filesystem::create_symlink(folder.Path(c.target), link, error);
        // Skips the whole test when links cannot be made here, for example without the needed
        // privilege.
        if (error) GTEST_SKIP() << "this system makes no symbolic links here: " << error.message();
        std::string reason;
        ASSERT_TRUE(files->WriteWholeFile(link, "trace", reason)) << reason;
        EXPECT_FALSE(std::filesystem::is_symlink(link));
        EXPECT_EQ(Read(*files, link), "trace");
        EXPECT_EQ(folder.Read("target.txt"), "keep");
        EXPECT_FALSE(folder.Exists("absent.txt"));
        // The folder the link pointed to must still be empty, so nothing was written inside it.
        EXPECT_TRUE(std::filesystem::is_empty(folder.Path("sub")));
    }
}

// A scratch file is made afresh whatever holds its name: another name of
// someone's file or a link loses the name and what it reaches keeps its
// bytes; a folder there is no file to remove, and the write fails.
TEST(NativeFileSystem, ANewFileIsMadeAfreshAndNeverWrittenThrough) {
    namespace fs = std::filesystem;
    // What already holds the scratch name before WriteNewFile runs.
    enum class Before { Nothing, File, HardLink, Link, Folder };
    const struct {
        const char* name;
        Before before;
        bool written;
    } cases[] = {
        {"nothing there", Before::Nothing, true},
        {"an older file", Before::File, true},
        {"another name of someone's file", Before::HardLink, true},
        {"a link to someone's file", Before::Link, true},
        {"a folder", Before::Folder, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const auto files = MakeNativeFileSystem();
        const std::string someones = folder.Write("someones.txt", "keep");
        const std::string scratch = folder.Path("report.json.partial");
        std::error_code error;
        // Longer stale content shows the new file does not keep the old tail.
        if (c.before == Before::File) folder.Write("report.json.partial", "stale and longer");
        // A hard link shares its bytes with someones.txt, so writing in place would change "keep";
        // the check at the end of the loop catches that.
        if (c.before == Before::HardLink) fs::create_hard_link(someones, scratch, error);
        if (c.before == Before::Link) fs::create_symlink(someones, scratch, error);
        if (c.before == Before::Folder) folder.MakeFolder("report.json.partial");
        // Only a link case can set error, and that case is skipped without failing.
        if (error) continue;   // no such links on this file system
        std::string reason;
        // The only case where the write must fail is a folder at the name, which stays a folder.
        EXPECT_EQ(files->WriteNewFile(scratch, "new", reason), c.written) << reason;
        if (c.written) {
            EXPECT_EQ(Read(*files, scratch), "new");
            EXPECT_FALSE(fs::is_symlink(scratch));
        } else {
            EXPECT_NE(reason, "");
            EXPECT_EQ(files->KindOf(scratch), PathKind::Folder);
        }
        EXPECT_EQ(folder.Read("someones.txt"), "keep");
    }
}

// The refusing wrapper fails the paths the test names and passes every other call to the native
// file system underneath.
TEST(RefusingFileSystem, RefusesWhatTheTestAsksAndPassesTheRest) {
    TempFolder folder;
    const auto real = MakeNativeFileSystem();
    RefusingFileSystem files(*real);
    const std::string locked = folder.Write("locked.bin", "image");
    const std::string readOnly = folder.MakeFolder("ro");
    files.Lock(locked);
    files.MakeReadOnly(readOnly);
    // The denial is given as folder.path() plus "ro" rather than readOnly itself, and the listing
    // of readOnly below is still expected to be refused.
    files.DenyListing(folder.path() + "ro");
    std::string bytes, reason;

    EXPECT_FALSE(files.ReadWholeFile(locked, bytes, reason));
    EXPECT_EQ(reason, kLockedReason);
    EXPECT_FALSE(files.WriteWholeFile(locked, "x", reason));
    // The failed write to the locked file leaves its bytes unchanged.
    EXPECT_EQ(folder.Read("locked.bin"), "image");
    EXPECT_FALSE(files.WriteWholeFile(readOnly + "log.txt", "x", reason));
    EXPECT_EQ(reason, kAccessDeniedReason);
    EXPECT_FALSE(folder.Exists("ro/log.txt"));
    const FolderListing listing = files.ListFolder(readOnly);
    EXPECT_EQ(listing.status, FolderListing::Status::Unreadable);
    EXPECT_EQ(listing.reason, kAccessDeniedReason);

    // 10 bytes are left: one.txt takes 6, leaving 4, so two.txt's 6 bytes fail after "abcd" is
    // written, and the partial file stays on disk.
    files.LeaveFreeSpace(10);
    EXPECT_TRUE(files.WriteWholeFile(folder.Path("one.txt"), "123456", reason));
    EXPECT_FALSE(files.WriteWholeFile(folder.Path("two.txt"), "abcdef", reason));
    EXPECT_EQ(reason, kDiskFullReason);
    EXPECT_EQ(folder.Read("two.txt"), "abcd");
    EXPECT_EQ(Read(files, folder.Path("one.txt")), "123456");
}

// Lists through the fixture's frame, whose virtual host file system can be told to refuse a
// listing.
TEST(SearchedFolder, MissingListsNothingAndUnreadableNamesFolderAndReason) {
    FrameFixture f;
    f.folder.Write("a.bin", "");
    EXPECT_EQ(ListSearchedFolder(f.frame, f.folder.path()).size(), 1u);
    // A missing folder gives an empty list, not an error.
    EXPECT_TRUE(ListSearchedFolder(f.frame, f.folder.path() + "New_PCB/").empty());
    const std::string board = f.folder.MakeFolder("Old_PCB");
    f.virtualHost.files.DenyListing(board);
    try {
        ListSearchedFolder(f.frame, board);
        ADD_FAILURE() << "no error";
    } catch (const FolderListingError& error) {
        // The message joins the prefix, the folder as given and the refusal reason with " - ".
        EXPECT_EQ(std::string(error.what()), "Cannot read the folder " + board + " - " + kAccessDeniedReason);
    }
}

}  // namespace
}  // namespace nuv
