// The parts of the Linux device services that need no device: the Windows
// numbers for system errors, the Windows-form hardware IDs, the interface
// paths of multi-collection devices, and the refusal notices.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/access_refusals.h"
#include "platform/linux/hidraw_interface_path.h"
#include "platform/posix/system_error_numbers.h"
#include "platform/linux/usb_hardware_ids.h"

namespace nuv {
namespace {

// Several errno values share one number: EACCES and EPERM both give 5, while EPIPE, EIO, EPROTO
// and EXDEV all give 31. Zero gives zero.
TEST(WindowsErrorFromErrno, GivesTheNumbersTheCallersKnow) {
    struct Case {
        int error;
        uint32_t windows;
    } cases[] = {
        {0, 0},       {ENOENT, 2},   {EACCES, 5},  {EPERM, 5},      {EBADF, 6},   {EINVAL, 87},
        {EPIPE, 31},  {EIO, 31},     {EPROTO, 31}, {ENODEV, 1167},  {ENXIO, 1167}, {ETIMEDOUT, 121},
        {EBUSY, 170}, {ENOMEM, 8},   {EXDEV, 31},
    };
    // The errno value is streamed so a failure names its case.
    for (const Case& c : cases) EXPECT_EQ(WindowsErrorFromErrno(c.error), c.windows) << c.error;
}

TEST(UsbHardwareIds, WindowsFormFromTheHexTextOfSysfsAndUdev) {
    // Two IDs come back with four uppercase hex digits each: the one with the revision first, then
    // the one without it.
    EXPECT_EQ(UsbHardwareIdList(0x1EE9, 0x51DB, 0x0100),
              (std::vector<std::string>{"USB\\VID_1EE9&PID_51DB&REV_0100", "USB\\VID_1EE9&PID_51DB"}));
    // ParseHex16 takes any case, a trailing newline and fewer than four digits. It rejects empty
    // text, a "0x" prefix, a sign and values above 16 bits, such as 0x12345.
    struct Case {
        const char* text;
        std::optional<uint16_t> value;
    } cases[] = {
        {"1ee9", 0x1EE9}, {"1EE9\n", 0x1EE9}, {"100", 0x100}, {"0000", 0},
        {"", std::nullopt}, {"12345", std::nullopt}, {"0x12", std::nullopt}, {"-1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseHex16(c.text), c.value) << c.text;
}

TEST(HidrawInterfacePath, OneCollectionIsTheDeviceSeveralAreNumberedFromOne) {
    // With one collection the device path stands alone. With several, index 0 of 2 gives "#col02"?
    // No: index 1 of 2 gives "#col02" and index 11 of 12 gives "#col12", so the suffix is the
    // index plus one in two digits.
    EXPECT_EQ(HidrawInterfacePath("/dev/hidraw3", 0, 1), "/dev/hidraw3");
    EXPECT_EQ(HidrawInterfacePath("/dev/hidraw3", 1, 2), "/dev/hidraw3#col02");
    EXPECT_EQ(HidrawInterfacePath("/dev/bus/usb/001/005:1.0", 11, 12), "/dev/bus/usb/001/005:1.0#col12");
}

// Once per appearance of a file's device: the same node on a device that
// came again (a mode switch, a re-plug) is named again.
TEST(AccessRefusals, EachAppearanceOfAFileIsNamedOnce) {
    std::vector<std::string> lines;
    // The notices are gathered through the callback instead of being printed.
    AccessRefusals refusals([&](const std::string& line) { lines.push_back(line); });
    refusals.Refused("/dev/hidraw1", "read and write", "/sys/devices/1-1/1-1:1.0/0003:1EE9:5150.0001/hidraw/hidraw1");
    // The same node with the same sysfs path a second time adds no line.
    refusals.Refused("/dev/hidraw1", "read and write", "/sys/devices/1-1/1-1:1.0/0003:1EE9:5150.0001/hidraw/hidraw1");
    refusals.Refused("/sys/devices/1-1/authorized", "write");
    // Same node but a different sysfs device path, so the node is named again and lines[2] matches
    // lines[0].
    refusals.Refused("/dev/hidraw1", "read and write", "/sys/devices/1-1/1-1:1.0/0003:1EE9:51DB.0002/hidraw/hidraw1");
    refusals.Unreachable("/dev/bus/usb/001/002", 0, "hid-sensor-hub (through usbhid)", "a reason.", "/sys/devices/1-1");
    // A repeated Unreachable for the same device adds nothing, so four lines remain.
    refusals.Unreachable("/dev/bus/usb/001/002", 0, "hid-sensor-hub (through usbhid)", "a reason.", "/sys/devices/1-1");
    ASSERT_EQ(lines.size(), 4u);
    // rfind with position 0 tests only that the line starts with this text.
    EXPECT_EQ(lines[0].rfind("Access to /dev/hidraw1 refused: read and write permission is missing. Install the "
                             "udev rule udev/70-nuvdrav-sensorhub.rules (see README)", 0), 0u);
    EXPECT_EQ(lines[1].rfind("Access to /sys/devices/1-1/authorized refused: write permission is missing.", 0), 0u);
    EXPECT_EQ(lines[2], lines[0]);
    EXPECT_EQ(lines[3], "The sensor hub on /dev/bus/usb/001/002 (USB interface 0) is held by the kernel driver "
                        "hid-sensor-hub (through usbhid), which gives it no hidraw node, and cannot be reached past "
                        "the driver: a reason.\n");
}

}  // namespace
}  // namespace nuv
