/*
 * Checks LoadImageFile on files in a temporary folder reached through a VirtualHost. A load that
 * works copies the file into the stream byte for byte. An empty file also counts as a success and
 * leaves an empty stream. Every failure empties the stream and gives an error of the form "Cannot
 * read <path> - <reason>".
 */
#include "image/image_file.h"

#include <gtest/gtest.h>

#include <string>

#include "image_builder.h"
#include "platform/temp_folder.h"
#include "platform/virtual/virtual_host.h"

namespace nuv {
namespace {

using testing::TempFolder;

struct ImageFiles {
    TempFolder folder;
    VirtualHost host{folder.path()};
    ImageStream stream;
    // The stream starts with five 0x11 bytes, so a load that keeps old content shows up as a wrong
    // size or wrong bytes.
    ImageFiles() { stream.bytes.assign(5, 0x11); }
    ImageLoadResult Load(const std::string& path) { return LoadImageFile(host.files, stream, path); }
};

TEST(LoadImageFile, ReadsTheWholeFileByteForByte) {
    ImageFiles f;
    // Larger than one read, with zero bytes and line ends that a text read would change.
    const std::vector<uint8_t> content = testing::FilledImage(200003);
    std::string bytes(content.begin(), content.end());
    // The explicit length of 4 keeps the embedded zero byte, which a plain C string literal would
    // treat as its end.
    bytes.replace(10, 4, std::string("\r\n\0\x1A", 4));
    const ImageLoadResult result = f.Load(f.folder.Write("image.bin", bytes));
    EXPECT_TRUE(result);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(std::string(f.stream.bytes.begin(), f.stream.bytes.end()), bytes);
}

TEST(LoadImageFile, AnEmptyFileLoadsAsNoImage) {
    ImageFiles f;
    // An empty file is not an error: the result is true and nothing is left in the stream.
    EXPECT_TRUE(f.Load(f.folder.Write("empty.bin", "")));
    EXPECT_EQ(f.stream.Size(), 0);
}

TEST(LoadImageFile, FailuresNameTheFileAndTheReasonAndLeaveTheStreamEmpty) {
    ImageFiles f;
    const std::string locked = f.folder.Write("locked.bin", "firmware");
    f.host.files.Lock(locked);
    const struct {
        std::string path;
        std::string reason;   // empty: the system's own words, whatever they are
    } cases[] = {
        {f.folder.Path("missing.bin"), ""},
        {f.folder.MakeFolder("image.bin"), "it is a folder"},
        {locked, kLockedReason},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Each case refills the stream, so each failure has to empty it on its own and cannot pass
        // because an earlier case did.
        f.stream.bytes.assign(5, 0x11);
        const ImageLoadResult result = f.Load(c.path);
        EXPECT_FALSE(result);
        EXPECT_EQ(f.stream.Size(), 0);
        const std::string head = "Cannot read " + c.path + " - ";
        // rfind with position 0 only matches at the start, so this is a prefix check on the error
        // text.
        ASSERT_EQ(result.error.rfind(head, 0), 0u) << result.error;
        // A missing file's reason comes from the system, so only its presence is checked: the
        // error must run past the fixed head.
        if (c.reason.empty()) EXPECT_GT(result.error.size(), head.size()) << "no reason given";
        else EXPECT_EQ(result.error, head + c.reason);
    }
}

}  // namespace
}  // namespace nuv
