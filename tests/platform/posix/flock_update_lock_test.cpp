#include "platform/posix/flock_update_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/temp_folder.h"

namespace nuv {
namespace {

using testing::TempFolder;

// flock locks belong to an open file, so two locks in one process stand for two runs.
TEST(FlockUpdateLock, OneHolderAtATimeAndNoFileLeftBehind) {
    TempFolder folder;
    const std::string file = folder.Path("flash.img.lock");
    auto first = std::make_unique<FlockUpdateLock>();
    EXPECT_EQ(first->Take({file}).state, UpdateLockState::Held);
    FlockUpdateLock second;
    const UpdateLockResult busy = second.Take({file});
    EXPECT_EQ(busy.state, UpdateLockState::Busy);
    EXPECT_EQ(busy.where, file);
    first.reset();
    EXPECT_FALSE(folder.Exists("flash.img.lock")) << "the released lock removes its file";
    EXPECT_EQ(second.Take({file}).state, UpdateLockState::Held);
}

// Several files are taken all or none: a run that finds one busy holds none.
TEST(FlockUpdateLock, SeveralFilesAllOrNone) {
    TempFolder folder;
    const std::string a = folder.Path("a.lock");
    const std::string b = folder.Path("b.lock");
    FlockUpdateLock holdsB;
    ASSERT_EQ(holdsB.Take({b}).state, UpdateLockState::Held);
    FlockUpdateLock both;
    EXPECT_EQ(both.Take({b, a}).state, UpdateLockState::Busy);
    FlockUpdateLock onlyA;
    EXPECT_EQ(onlyA.Take({a}).state, UpdateLockState::Held) << "a was let go again";
}

// A link put where the lock file goes is neither followed nor taken for the lock.
TEST(FlockUpdateLock, ALinkInPlaceOfTheLockFileIsNotFollowed) {
    TempFolder folder;
    const std::string target = folder.Write("target", "keep");
    std::filesystem::create_symlink(target, folder.Path("x.lock"));
    std::filesystem::create_symlink(folder.Path("nowhere"), folder.Path("y.lock"));
    for (const char* name : {"x.lock", "y.lock"}) {
        FlockUpdateLock lock;
        const UpdateLockResult result = lock.Take({folder.Path(name)});
        EXPECT_EQ(result.state, UpdateLockState::Unavailable) << name;
        EXPECT_FALSE(result.reason.empty());
    }
    EXPECT_EQ(folder.Read("target"), "keep");
    EXPECT_FALSE(folder.Exists("nowhere"));
    FlockUpdateLock inMissingFolder;
    EXPECT_EQ(inMissingFolder.Take({folder.Path("none/z.lock")}).state, UpdateLockState::Unavailable);
}

// One flash file reached through two paths has one lock.
TEST(FlockUpdateLock, TheLockFileIsNamedAfterThePathAsTheSystemReachesIt) {
    TempFolder folder;
    folder.MakeFolder("hub");
    std::filesystem::create_directory_symlink(folder.Path("hub"), folder.Path("alias"));
    const std::string direct = LockFileFor(folder.Path("hub/flash.img"));
    EXPECT_EQ(direct, std::filesystem::weakly_canonical(folder.Path("hub")).string() + "/flash.img.lock");
    EXPECT_EQ(LockFileFor(folder.Path("alias/../hub/./flash.img")), direct);
    EXPECT_EQ(LockFileFor(folder.Path("alias/flash.img")), direct);
}

}  // namespace
}  // namespace nuv
