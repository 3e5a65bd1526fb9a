/*
 * Checks that Sha256Hex gives the expected lowercase hex digest for a set of inputs. These are the
 * empty input, two short strings, runs of 55, 56 and 64 'a' bytes around the padding boundaries,
 * and a million 'a' bytes, which spans many blocks.
 */
#include "image/sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nuv {
namespace {

// Copies each character of the text as one byte, with no terminator, so "abc" hashes as three
// bytes.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The published test vectors, and lengths around the one- and two-block
// padding boundaries (55, 56, 64 bytes), where a padding fault shows.
TEST(Sha256, MatchesPublishedVectors) {
    struct Case {
        std::vector<uint8_t> data;
        const char* digest;
    };
    const Case cases[] = {
        {{}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {Bytes("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {Bytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::vector<uint8_t>(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::vector<uint8_t>(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::vector<uint8_t>(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::vector<uint8_t>(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // The input size is printed on failure, because it is what tells the cases apart.
    for (const Case& c : cases) EXPECT_EQ(Sha256Hex(c.data), c.digest) << c.data.size() << " bytes";
}

}  // namespace
}  // namespace nuv
