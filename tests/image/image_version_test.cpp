/*
 * Checks ImageVersionLines on an image of 0x3200 zero bytes with "FW-1.07" at 0x90 and 40 'O'
 * bytes at 0x3100. Each field gives an empty first line and then "New Firmware Version: " plus the
 * field and a line feed. The OEM field is cut to 32 bytes, a field past the end of a short image
 * reads as empty, and an empty image gives no lines at all.
 */
#include "image/image_version.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace nuv {
namespace {

TEST(ImageVersion, TheFieldIsChosenAndTheLinesKeepTheirLineFeed) {
    std::vector<uint8_t> image(0x3200, 0);
    // Only the seven characters are copied; the zero bytes after them end the string.
    std::copy_n("FW-1.07", 7, image.begin() + 0x90);
    const std::string oem(40, 'O');   // runs past the 32-byte field
    std::copy(oem.begin(), oem.end(), image.begin() + 0x3100);

    struct VersionCase {
        const char* name;
        std::vector<uint8_t> image;
        FirmwareVersionField field;
        std::vector<std::string> lines;
    };
    const VersionCase cases[] = {
        {"version field", image, FirmwareVersionField::Version, {"", "New Firmware Version: FW-1.07\n"}},
        {"OEM version field", image, FirmwareVersionField::OemVersion, {"", "New Firmware Version: " + std::string(32, 'O') + "\n"}},
        {"field beyond a short image", std::vector<uint8_t>(0x100, 0), FirmwareVersionField::OemVersion, {"", "New Firmware Version: \n"}},
        {"no image", {}, FirmwareVersionField::Version, {}},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImageVersionLines(c.image, c.field), c.lines);
    }
}

}  // namespace
}  // namespace nuv
