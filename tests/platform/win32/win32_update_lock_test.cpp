// One update at a time on Windows: named mutexes in the global namespace.
// Two locks in one process stand for two runs: a mutex that exists is another run's.
#include "platform/win32/win32_update_lock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace nuv {
namespace {

TEST(Win32UpdateLock, OneHolderAtATimeUntilItEnds) {
    const std::string name = LockNameFor("C:\\update\\hub\\flash.img");
    auto first = std::make_unique<Win32UpdateLock>();
    EXPECT_EQ(first->Take({name}).state, UpdateLockState::Held);
    Win32UpdateLock second;
    const UpdateLockResult busy = second.Take({name});
    EXPECT_EQ(busy.state, UpdateLockState::Busy);
    EXPECT_EQ(busy.where, name);
    first.reset();
    EXPECT_EQ(second.Take({name}).state, UpdateLockState::Held);
}

TEST(Win32UpdateLock, SeveralNamesAllOrNone) {
    const std::string a = LockNameFor("C:\\update\\a.img");
    const std::string b = LockNameFor("C:\\update\\b.img");
    Win32UpdateLock holdsB;
    ASSERT_EQ(holdsB.Take({b}).state, UpdateLockState::Held);
    Win32UpdateLock both;
    EXPECT_EQ(both.Take({a, b}).state, UpdateLockState::Busy);
    Win32UpdateLock onlyA;
    EXPECT_EQ(onlyA.Take({a}).state, UpdateLockState::Held) << "a was let go again";
}

// The machine's lock is seen from every session; a file's is named after
// its path as the system reaches it, without case.
TEST(Win32UpdateLock, Names) {
    EXPECT_EQ(MachineLockName(), "Global\\NUVDravFlasher.update");
    const std::string name = LockNameFor("C:\\Update\\Hub\\flash.img");
    EXPECT_EQ(name.rfind("Global\\NUVDravFlasher.update.", 0), 0u);
    EXPECT_EQ(name.find('\\', 7), std::string::npos) << "no separator after the namespace";
    EXPECT_EQ(LockNameFor("c:\\update\\hub\\..\\hub\\FLASH.IMG"), name);
    EXPECT_NE(LockNameFor("C:\\Update\\Hub\\other.img"), name);
}

}  // namespace
}  // namespace nuv
