// The window's JPEG picture is decoded by the system's imaging component.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/win32/win32_artwork.h"

namespace nuv {
namespace {

TEST(Win32Artwork, DecodesTheJpegLogoWithWicAndRefusesWhatIsNoPicture) {
    // Reads the logo relative to the test data folder in binary mode, so the decoder gets the
    // file's exact bytes.
    std::ifstream in(std::string(NUV_TEST_DATA_DIR) + "/../../resources/artwork/image1.jpg", std::ios::binary);
    ASSERT_TRUE(in);
    const std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int width = 0, height = 0;
    HBITMAP logo = DecodeWithWic(jpeg.data(), static_cast<DWORD>(jpeg.size()), width, height);
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(width, 144);
    EXPECT_EQ(height, 72);
    ::DeleteObject(logo);

    // Both inputs must give a null bitmap: a 20-byte prefix of the real JPEG, and 200 'x' bytes.
    // The width and height left after a refusal are not checked.
    const std::string cut = jpeg.substr(0, 20), text(200, 'x');
    EXPECT_EQ(DecodeWithWic(cut.data(), static_cast<DWORD>(cut.size()), width, height), nullptr);
    EXPECT_EQ(DecodeWithWic(text.data(), static_cast<DWORD>(text.size()), width, height), nullptr);
}

}  // namespace
}  // namespace nuv
