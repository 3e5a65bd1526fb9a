#include "image/image_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "image_builder.h"
#include "platform/temp_folder.h"

namespace nuv {
namespace {

using testing::TempFolder;

TEST(LoadImageFile, ReadsTheWholeFileByteForByte) {
    TempFolder folder;
    // Larger than one read, with zero bytes and line ends that a text read would change.
    const std::vector<uint8_t> content = testing::FilledImage(200003);
    std::string bytes(content.begin(), content.end());
    bytes.replace(10, 4, std::string("\r\n\0\x1A", 4));
    const std::string path = folder.Write("image.bin", bytes);

    ImageStream stream;
    stream.bytes.assign(5, 0x11);
    const ImageLoadResult result = LoadImageFile(stream, path);
    EXPECT_TRUE(result);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(stream.Size(), 200003);
    EXPECT_EQ(std::string(stream.bytes.begin(), stream.bytes.end()), bytes);
}

TEST(LoadImageFile, AnEmptyFileLoadsAsNoImage) {
    TempFolder folder;
    ImageStream stream;
    stream.bytes.assign(5, 0x11);
    EXPECT_TRUE(LoadImageFile(stream, folder.Write("empty.bin", "")));
    EXPECT_EQ(stream.Size(), 0);
}

TEST(LoadImageFile, FailuresNameTheFileAndTheReasonAndLeaveTheStreamEmpty) {
    TempFolder folder;
    const std::string missing = folder.Path("missing.bin");
    const std::string directory = folder.MakeFolder("image.bin");
    for (const std::string& path : {missing, directory}) {
        SCOPED_TRACE(path);
        ImageStream stream;
        stream.bytes.assign(5, 0x11);
        const ImageLoadResult result = LoadImageFile(stream, path);
        EXPECT_FALSE(result);
        EXPECT_EQ(stream.Size(), 0);
        // "Cannot open <path> - <reason>" or "Cannot read <path> - <reason>"
        EXPECT_EQ(result.error.rfind("Cannot ", 0), 0u) << result.error;
        const size_t at = result.error.find(" " + path + " - ");
        ASSERT_NE(at, std::string::npos) << result.error;
        EXPECT_GT(result.error.size(), at + path.size() + 4) << "no reason given";
    }
    ImageStream stream;
    EXPECT_EQ(LoadImageFile(stream, missing).error,
              "Cannot open " + missing + " - " + std::strerror(ENOENT));
}

}  // namespace
}  // namespace nuv
