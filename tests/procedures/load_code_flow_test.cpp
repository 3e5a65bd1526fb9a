/*
 * Runs LoadCodeFlow on an FF89 device in flash mode over filler flash, with a single load-code
 * block as the image. The block's six-byte header holds two magic bytes, a little-endian length
 * and a little-endian address. The tests check that the block lands at its address and is
 * compared, that only the header's length is programmed, that malformed blocks are refused before
 * any device traffic, and that erase, program or read faults end in Failure without another
 * attempt. FF89Run builds the rig, connects, loads the block and keeps a snapshot of the flash for
 * comparison.
 */
#include "procedures/load_code_flow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "procedures/firmware_images.h"
#include "wire/wire_format.h"

namespace nuv {
namespace {

using testing::Bytes;
using testing::ProcedureRig;
using testing::Rule;
using Lines = std::vector<std::string>;

constexpr DeviceKind kFF89{wire::Family::FF89};

// A load-code block of `size` bytes: magic, length and address, then filler.
Bytes Block(uint16_t length, uint16_t address, size_t size = 1024) {
    Bytes block = testing::FilledImage(size, 5);
    // Length 0x400 at address 0x1C00 gives the header 10 89 00 04 00 1C.
    const uint8_t header[] = {0x10, 0x89, uint8_t(length), uint8_t(length >> 8), uint8_t(address), uint8_t(address >> 8)};
    // A block shorter than six bytes gets only as much of the header as fits, and a size of 0 gets
    // none.
    std::copy(std::begin(header), std::begin(header) + std::min<size_t>(6, size), block.begin());
    return block;
}

struct FF89Run : ProcedureRig {
    explicit FF89Run(const Bytes& block, const char* fault = nullptr)
        : ProcedureRig(Config(fault)) {
        frame.settings.RemoveRescan = 0;
        ConnectFlash(kFF89);
        image.bytes = block;
        // The flash as it stood before LoadCodeFlow, used to check the bytes outside the block.
        before = flash();
    }
    static sim::HubConfig Config(const char* fault) {
        sim::HubConfig config = sim::DefaultHubConfig(sim::Family::FF89, sim::HubMode::Flash);
        // The fault rule, if any, is added to the hub's request rules before the rig is built.
        config.flash = testing::FilledImage(0x20000, 3);
        if (fault) config.faults.requestRules.push_back(Rule(fault));
        return config;
    }
    // Copies flash[address, address + length); the caller keeps this within the 0x20000-byte
    // flash.
    Bytes FlashAt(size_t address, size_t length) {
        return Bytes(flash().begin() + static_cast<long>(address), flash().begin() + static_cast<long>(address + length));
    }
    Bytes before;
};

TEST(LoadCodeFlow, WritesTheBlockAtItsAddressAndVerifiesIt) {
    const Bytes block = Block(0x400, 0x1C00);
    FF89Run run(block);

    LoadCodeFlow(run.context);

    // The range end is address plus length: 0x1C00 + 0x400 = 0x2000.
    EXPECT_EQ(run.window.linesOfRun, (Lines{"Start Load Code Flow(0x001C00 ~ 0x002000).", "erase~1K", "write~1K",
                                            "read~1K", "Compare OK."}));
    EXPECT_EQ(run.FlashAt(0x1C00, 0x400), block);
    // Flash below the block's page is unchanged.
    EXPECT_EQ(run.FlashAt(0, 0x1C00), Bytes(run.before.begin(), run.before.begin() + 0x1C00));
    EXPECT_EQ(run.ResultLog(), Lines{"Success"});
    EXPECT_EQ(run.frame.exitCode, 0);
    // Unlike FirmwareUpdate, this flow stores no version record and sets no version line.
    EXPECT_TRUE(run.records().empty());
    EXPECT_EQ(run.window.versionLine, "");
    EXPECT_EQ(run.Count(wire::kFinishFlash), 1u);
    EXPECT_EQ(run.session.connectionState, ConnectionState::Application);
}

// Only as many bytes as the length says are written and compared; the rest
// of the erased page stays erased.
TEST(LoadCodeFlow, WritesAndComparesOnlyTheHeadersLength) {
    // 32 bytes inside a 1 KB block whose header names page 0x4000.
    const uint16_t length = 0x20;
    const Bytes block = Block(length, 0x4000);
    FF89Run run(block);

    LoadCodeFlow(run.context);

    EXPECT_EQ(run.frame.exitCode, 0);
    EXPECT_EQ(run.FlashAt(0x4000, length), Bytes(block.begin(), block.begin() + length));
    // The other 0x3E0 bytes of the page read 0xFF, so the page was erased but only 32 bytes were
    // programmed.
    EXPECT_EQ(run.FlashAt(0x4000 + length, 0x400 - length), Bytes(0x400 - length, 0xFF));
}

struct RefusalCase {
    const char* name;
    Bytes block;
    uint8_t exitCode;
    Lines lines;
};

// Every refused block: no request at all reaches the device.
TEST(LoadCodeFlow, RefusesBlocksThatWouldDamageFlashBeforeAnyDeviceAccess) {
    // A file starting 0x80, 0x51 instead of the block magic, refused with exit code 178 and no
    // operator line.
    Bytes parameterFile(1024, 0);
    parameterFile[0] = 0x80;
    parameterFile[1] = 0x51;
    // The limits in these cases are: length 0x401 exceeds the 0x400 page, 0x200 exceeds a
    // 0x100-byte file, and 0x1C01 is not a multiple of 0x400.
    const RefusalCase cases[] = {
        {"no image", {}, 177, {"Size error."}},
        {"more than one page", Block(0x400, 0x1C00, 1025), 177, {"Size error."}},
        {"a parameter file", parameterFile, 178, {}},
        {"length beyond the page", Block(0x401, 0x1C00), 177, {"Size error."}},
        {"length beyond the file", Block(0x200, 0x1C00, 0x100), 177, {"Size error."}},
        {"length 0: a page erased, nothing written or compared", Block(0, 0x4000), 177, {"Size error."}},
        {"address off a page boundary", Block(0x20, 0x1C01), 177, {"Size error."}},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        FF89Run run(c.block);

        LoadCodeFlow(run.context);

        EXPECT_EQ(run.frame.exitCode, c.exitCode);
        EXPECT_EQ(run.messages(), c.lines);
        // No request of any kind reached the hub for a refused block.
        EXPECT_TRUE(run.rig.hub.traffic().Entries().empty());
        EXPECT_FALSE(run.ResultLogWritten());
        // The close box stays disabled, and the device remains in flash mode.
        EXPECT_FALSE(run.window.systemMenu);
        EXPECT_EQ(run.session.connectionState, ConnectionState::Flash);
    }
}

TEST(LoadCodeFlow, AFailedWriteOrReadEndsInFailureWithoutRetry) {
    // Each fault is injected on one numbered request, and the case lists the lines expected after
    // the range line.
    struct Case {
        const char* name;
        const char* fault;
        Lines lines;
    } cases[] = {
        {"a page that does not take", "PROGRAM #1 IGNORE", {"erase~1K", "write~1K", "read~1K", "Compare Fail."}},
        {"a read that got no answer", "READFLASH #2 FAIL", {"erase~1K", "write~1K", "read~1K", "Compare Fail."}},
        {"an erase that failed", "ERASE #1 FAIL", {"erase~1K", "Compare Fail."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FF89Run run(Block(0x400, 0x1C00), c.fault);

        LoadCodeFlow(run.context);

        Lines expected = {"Start Load Code Flow(0x001C00 ~ 0x002000)."};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(run.window.linesOfRun, expected);
        EXPECT_EQ(run.frame.exitCode, 16);
        EXPECT_EQ(run.ResultLog(), Lines{"Failure"});
        // Without a finish-flash request, the device is not handed back to application mode.
        EXPECT_EQ(run.Count(wire::kFinishFlash), 0u);
        // The failed-erase case expects only two lines and no counted erase; the others expect one
        // erase.
        EXPECT_EQ(run.Count(wire::kEraseBlocks), c.lines.size() == 2 ? 0u : 1u);
    }
}

}  // namespace
}  // namespace nuv
