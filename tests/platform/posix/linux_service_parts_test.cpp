// The parts of the Linux device services that need no device: the Windows
// numbers for system errors, the Windows-form hardware IDs, the interface
// paths of multi-collection nodes, and the refusal notice.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/access_refusals.h"
#include "platform/posix/hidraw_interface_path.h"
#include "platform/posix/system_error_numbers.h"
#include "platform/posix/usb_hardware_ids.h"

namespace nuv {
namespace {

// Several errno values share one Windows number: EPIPE, EIO, EPROTO and EXDEV all give 31, and
// ENODEV and ENXIO both give 1167, while 0 stays 0. Streaming c.error names the failing row.
TEST(WindowsErrorFromErrno, GivesTheNumbersTheCallersKnow) {
    struct Case {
        int error;
        uint32_t windows;
    } cases[] = {
        {0, 0},       {ENOENT, 2},   {EACCES, 5},  {EPERM, 5},      {EBADF, 6},   {EINVAL, 87},
        {EPIPE, 31},  {EIO, 31},     {EPROTO, 31}, {ENODEV, 1167},  {ENXIO, 1167}, {ETIMEDOUT, 121},
        {EBUSY, 170}, {ENOMEM, 8},   {EXDEV, 31},
    };
    for (const Case& c : cases) EXPECT_EQ(WindowsErrorFromErrno(c.error), c.windows) << c.error;
}

// The list holds the ID with the revision first, then the same ID without it, each number as four
// upper-case hex digits (0x0100 gives "0100"). ParseHex16 takes hex without prefix in either case
// and tolerates a trailing newline. It refuses empty text, "12345", a "0x" prefix and a sign.
TEST(UsbHardwareIds, WindowsFormFromTheHexTextOfSysfsAndUdev) {
    EXPECT_EQ(UsbHardwareIdList(0x1EE9, 0x51DB, 0x0100),
              (std::vector<std::string>{"USB\\VID_1EE9&PID_51DB&REV_0100", "USB\\VID_1EE9&PID_51DB"}));
    struct Case {
        const char* text;
        std::optional<uint16_t> value;
    } cases[] = {
        {"1ee9", 0x1EE9}, {"1EE9\n", 0x1EE9}, {"100", 0x100}, {"0000", 0},
        {"", std::nullopt}, {"12345", std::nullopt}, {"0x12", std::nullopt}, {"-1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseHex16(c.text), c.value) << c.text;
}

// A node with one collection keeps its plain path. Otherwise the zero-based index plus one is
// appended as two digits, so index 1 of 2 gives "#col02". Parsing reverses this ("#col12" is
// collection 11). A suffix that is short, zero or not digits stays part of the node, with
// collection 0.
TEST(HidrawInterfacePath, OneCollectionIsTheNodeSeveralAreNumberedAndReadBack) {
    EXPECT_EQ(HidrawInterfacePath("/dev/hidraw3", 0, 1), "/dev/hidraw3");
    EXPECT_EQ(HidrawInterfacePath("/dev/hidraw3", 1, 2), "/dev/hidraw3#col02");
    struct Case {
        const char* path;
        const char* node;
        int collection;
    } cases[] = {
        {"/dev/hidraw3", "/dev/hidraw3", 0},
        {"/dev/hidraw3#col01", "/dev/hidraw3", 0},
        {"/dev/hidraw3#col12", "/dev/hidraw3", 11},
        {"/dev/hidraw3#col", "/dev/hidraw3#col", 0},
        {"/dev/hidraw3#col00", "/dev/hidraw3#col00", 0},
        {"/dev/hidraw3#colx1", "/dev/hidraw3#colx1", 0},
    };
    for (const Case& c : cases) {
        const HidrawInterfaceRef ref = ParseHidrawInterfacePath(c.path);
        EXPECT_EQ(ref.node, c.node) << c.path;
        EXPECT_EQ(ref.collection, c.collection) << c.path;
    }
}

// Lines reach the callback passed at construction, and a second refusal of the same path adds
// none. rfind(text, 0) == 0 only checks that each line begins with the notice, so more text may
// follow it.
TEST(AccessRefusals, EachFileIsNamedOnce) {
    std::vector<std::string> lines;
    AccessRefusals refusals([&](const std::string& line) { lines.push_back(line); });
    refusals.Refused("/dev/hidraw1", "read and write");
    refusals.Refused("/dev/hidraw1", "read and write");
    refusals.Refused("/sys/devices/1-1/authorized", "write");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("Access to /dev/hidraw1 refused: read and write permission is missing.", 0), 0u);
    EXPECT_EQ(lines[1].rfind("Access to /sys/devices/1-1/authorized refused: write permission is missing.", 0), 0u);
}

}  // namespace
}  // namespace nuv
