/*
 * Tests the record of switched-off devices kept in a file. It covers a save and load round trip in
 * which an empty list deletes the file, a load that keeps only lines under /sys without "." or
 * ".." steps, saving over links left at the list's name and at the name ending in ".new", and a
 * record with an empty path, which refuses any non-empty list.
 */
#include "platform/linux/switched_off_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/temp_folder.h"

namespace nuv {
namespace {

using testing::TempFolder;
using Paths = std::vector<std::string>;

TEST(SwitchedOffRecord, ListsTheDevicesWhileTheyAreOffAndGoesWithTheLast) {
    TempFolder folder;
    // The state folders do not exist yet, and Save is still expected to succeed.
    const SwitchedOffRecord record(folder.Path("state/NUVDravFlasher/switched-off-devices"));
    std::string reason;
    ASSERT_TRUE(record.Save({"/sys/devices/pci0000:00/usb1/1-1", "/sys/devices/1-2"}, reason)) << reason;
    EXPECT_EQ(record.Load(), (Paths{"/sys/devices/pci0000:00/usb1/1-1", "/sys/devices/1-2"}));
    // Saving an empty list removes the file instead of writing an empty one.
    ASSERT_TRUE(record.Save({}, reason));
    EXPECT_FALSE(folder.Exists("state/NUVDravFlasher/switched-off-devices"));
    EXPECT_TRUE(record.Load().empty());
}

// The list says where "1" is written: nothing outside /sys is taken from it.
TEST(SwitchedOffRecord, OnlyDevicePathsAreTakenFromTheFile) {
    TempFolder folder;
    // Only the first and last lines pass: /etc/passwd is outside /sys, the ".." and "." paths and
    // the relative one are dropped, and so is the blank line.
    folder.Write("list", "/sys/devices/1-1\n/etc/passwd\n/sys/../etc\n/sys/devices/./x\nrelative\n\n/sys/bus/usb/devices/2-1\n");
    EXPECT_EQ(SwitchedOffRecord(folder.Path("list")).Load(), (Paths{"/sys/devices/1-1", "/sys/bus/usb/devices/2-1"}));
}

// A link in place of the list, or of the file written beside it, is replaced, its target left alone.
TEST(SwitchedOffRecord, NeverWritesThroughALink) {
    TempFolder folder;
    const std::string target = folder.Write("target", "keep");
    std::filesystem::create_symlink(target, folder.Path("list"));
    // A link is also placed at the list's name with ".new" added, so Save must replace both links
    // without writing into the target.
    std::filesystem::create_symlink(target, folder.Path("list.new"));
    const SwitchedOffRecord record(folder.Path("list"));
    std::string reason;
    ASSERT_TRUE(record.Save({"/sys/devices/1-1"}, reason)) << reason;
    EXPECT_EQ(folder.Read("target"), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(folder.Path("list")));
    EXPECT_EQ(record.Load(), Paths{"/sys/devices/1-1"});
}

TEST(SwitchedOffRecord, NowhereToKeepItRefusesAList) {
    // With no path, only an empty list can be saved.
    const SwitchedOffRecord nowhere("");
    std::string reason;
    EXPECT_FALSE(nowhere.Save({"/sys/devices/1-1"}, reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_TRUE(nowhere.Save({}, reason));
}

}  // namespace
}  // namespace nuv
