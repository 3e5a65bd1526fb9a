/*
 * Tests ParameterUpdate against one simulated default-family device running its application
 * firmware. The helpers build the two inputs the procedure accepts: a parameter file with a
 * two-byte magic and a declared size, and a load-code block with its own magic, length and target
 * address. ParameterRun puts those bytes in the image stream, connects in application mode and
 * clears the set-up traffic. Each test then runs the procedure once and checks the successful Set
 * requests by opcode and address, the simulated flash, the window recording, the result log and
 * the exit code.
 */
#include "procedures/parameter_update.h"

#include <gtest/gtest.h>

#include <functional>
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

constexpr uint32_t kParameterArea = 0x1FC00;   // eFlash, as the simulated device reports it
// The write-memory requests of a parameter file go here, one address per byte, before the save
// copies them into the parameter area.
constexpr uint32_t kParameterBuffer = 0x201000;

// Bytes 0 and 1 are the parameter magic; changing byte 1 to 0x52 is refused as not a parameter
// file. Bytes 2 and 3 hold the size little-endian, so ParameterFile(200) starts 80 51 C8 00.
Bytes ParameterFile(uint16_t size, size_t fileSize = 1024) {
    Bytes file = testing::FilledImage(fileSize, 11);
    file[0] = 0x80;
    file[1] = 0x51;
    file[2] = static_cast<uint8_t>(size);
    file[3] = static_cast<uint8_t>(size >> 8);
    return file;
}

// The header is the load-code magic 10 89, then length and address little-endian:
// LoadCodeBlock(0x40, 0x3000) starts 10 89 40 00 00 30. The length is not checked against the
// 1024-byte block here; a length of 1025 is how the size refusal is reached.
Bytes LoadCodeBlock(uint16_t length, uint16_t address) {
    Bytes block = testing::FilledImage(1024, 12);
    const uint8_t header[] = {0x10, 0x89, uint8_t(length), uint8_t(length >> 8), uint8_t(address), uint8_t(address >> 8)};
    std::copy(std::begin(header), std::end(header), block.begin());
    return block;
}

// A default-family device in its application firmware, parameter area 200 bytes.
struct ParameterRun : ProcedureRig {
    // The exit code starts at 99, a value no case expects, so every exit-code check shows that the
    // procedure itself set it.
    explicit ParameterRun(const Bytes& file, const std::function<void(sim::HubConfig&)>& adjust = {})
        : ProcedureRig(Config(adjust)) {
        image.bytes = file;
        ConnectApplication();
        frame.exitCode = 99;
    }
    // The adjust hook runs before the device is added, so per-case fields such as
    // savedParameterLength or fault rules are in place when the device starts.
    static sim::HubConfig Config(const std::function<void(sim::HubConfig&)>& adjust) {
        sim::HubConfig config = sim::DefaultHubConfig(sim::Family::Default, sim::HubMode::Application);
        if (adjust) adjust(config);
        return config;
    }
    // Addresses of the memory requests with this opcode, in order.
    std::vector<uint32_t> Addresses(uint8_t opcode) {
        std::vector<uint32_t> addresses;
        // Only successful Set transfers count, so a request that failed is not listed; the 24-bit
        // address is read from report byte 2 on.
        for (const sim::TrafficEntry& e : rig.hub.traffic().Successful(sim::Direction::Set))
            if (e.payload(0) == opcode) addresses.push_back(wire::GetAddress24(&e.report[2]));
        return addresses;
    }
    // Copies flash bytes [address, address + length); a length of 0 gives an empty vector.
    Bytes FlashAt(size_t address, size_t length) {
        return Bytes(flash().begin() + static_cast<long>(address), flash().begin() + static_cast<long>(address + length));
    }
};

// Memory requests carry one byte each, so 200 bytes written from kParameterBuffer appear as
// 0x201000 through 0x2010C7.
std::vector<uint32_t> Range(uint32_t from, uint32_t count) {
    std::vector<uint32_t> addresses(count);
    for (uint32_t i = 0; i < count; ++i) addresses[i] = from + i;
    return addresses;
}

TEST(ParameterUpdate, AParameterFileIsWrittenSavedReadBackAndCompared) {
    const Bytes file = ParameterFile(200);
    ParameterRun run(file);

    ParameterUpdate(run.context);

    EXPECT_EQ(run.window.linesOfRun, (Lines{"Write buffer from file", "Save Data to eFlash", "Read Data from eFlash",
                                            "Compare OK."}));
    EXPECT_EQ(run.Addresses(wire::kWriteMemory), Range(kParameterBuffer, 200));
    EXPECT_EQ(run.Addresses(wire::kReadMemory), Range(kParameterArea, 200));
    // One request before writing, which reports the device's area (a size mismatch is caught after
    // it), and one that saves.
    EXPECT_EQ(run.Count(wire::kParameterControl), 2u);
    EXPECT_EQ(run.FlashAt(kParameterArea, 200), Bytes(file.begin(), file.begin() + 200));
    EXPECT_EQ(run.ResultLog(), (Lines{"Firmware update completed!",
                                      "Firmware update is completed and soon close menu. Thanks!", "Success"}));
    EXPECT_EQ(run.frame.exitCode, 0);
    EXPECT_EQ(run.frame.operatorMessages.fontColour, colours::kGreen);
    EXPECT_EQ(run.frame.operatorMessages.fontSizePt, 8);   // its own closing keeps the size
    EXPECT_EQ(run.window.progress.front(), 0);
    // Progress is computed from the byte index before each byte, so the last value is 199 * 100 /
    // 200 = 99, never 100.
    EXPECT_EQ(run.window.progress.back(), 199 * 100 / 200);
    // 400 equals the 200 writes plus 200 reads, one pump per memory request.
    EXPECT_EQ(run.window.pumps, 400);
    EXPECT_EQ(run.window.closes, 1);
    EXPECT_FALSE(run.window.alarm);
    EXPECT_EQ(run.session.connectionState, ConnectionState::Application);   // no hand-back
}

// A load-code block goes straight to its address; nothing is asked of the
// device's parameter area. A length of 0 writes and reads nothing.
TEST(ParameterUpdate, ALoadCodeBlockIsWrittenToItsOwnAddress) {
    // A length of 0 checks that an empty block still ends in "Compare OK." with no memory reads.
    for (uint16_t length : {uint16_t{0x40}, uint16_t{0}}) {
        SCOPED_TRACE(length);
        const Bytes block = LoadCodeBlock(length, 0x3000);
        ParameterRun run(block);

        ParameterUpdate(run.context);

        EXPECT_EQ(run.window.linesOfRun, (Lines{"Write Data to eFlash", "Read Data from eFlash", "Compare OK."}));
        EXPECT_EQ(run.Count(wire::kParameterControl), 0u);
        // Reads start at the block's own address 0x3000, not the parameter area, one per byte of
        // the header's length.
        EXPECT_EQ(run.Addresses(wire::kReadMemory), Range(0x3000, length));
        EXPECT_EQ(run.FlashAt(0x3000, length), Bytes(block.begin(), block.begin() + length));
        EXPECT_EQ(run.frame.exitCode, 0);
    }
}

// The read-back follows what the device reports after saving: more bytes
// are read and compared, fewer than were written cannot hold the file.
TEST(ParameterUpdate, TheLengthReportedAfterSavingDecides) {
    Bytes file = ParameterFile(200);
    std::fill(file.begin() + 200, file.begin() + 220, 0xFF);   // what the area's erased flash holds beyond the save
    struct Case {
        uint8_t savedLength;
        size_t reads;
        uint8_t exitCode;
    } cases[] = {{220, 220, 0}, {150, 0, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.savedLength});
        ParameterRun run(file, [&](sim::HubConfig& h) { h.savedParameterLength = c.savedLength; });

        ParameterUpdate(run.context);

        EXPECT_EQ(run.Addresses(wire::kReadMemory).size(), c.reads);
        EXPECT_EQ(run.frame.exitCode, c.exitCode);
    }
}

struct RefusalCase {
    const char* name;
    Bytes file;
    const char* fault;
    size_t parameterRequests;   // ParameterControl requests the device took
    Lines log;                  // none: ends silently, ExitCode unchanged
};

// Nothing is written to the device by any of these.
TEST(ParameterUpdate, RefusalsAndUnansweredRequestsEndWith17BeforeWriting) {
    Bytes otherFile = ParameterFile(200);
    // Only the second magic byte differs from a valid parameter file.
    otherFile[1] = 0x52;
    Bytes halfBlock = LoadCodeBlock(4, 0x3000);
    // The header says 4 bytes, but the block is cut to 512, so only the 1 KB size check can refuse
    // it.
    halfBlock.resize(512);
    // The 1 KB check comes after the area request for a parameter magic (one request taken) and
    // before any request for a load-code magic (none taken).
    const RefusalCase cases[] = {
        {"not a parameter file", otherFile, nullptr, 1, {"Error!! This is not NUV Parameters file!", "Failure"}},
        {"size differs from the device's", ParameterFile(199), nullptr, 1,
         {"Error!! The Size of Parameters File is not match !!", "Failure"}},
        {"load-code length beyond the block", LoadCodeBlock(1025, 0x3000), nullptr, 0, {"Size error.", "Failure"}},
        {"parameter area not reported", ParameterFile(200), "PARAMETER #1 FAIL", 0, {"Failure"}},
        {"not 1 KB", ParameterFile(200, 1023), nullptr, 1, {}},
        {"not 1 KB, load-code magic", halfBlock, nullptr, 0, {}},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterRun run(c.file, [&](sim::HubConfig& h) {
            if (c.fault) h.faults.requestRules.push_back(Rule(c.fault));
        });

        ParameterUpdate(run.context);

        EXPECT_EQ(run.Count(wire::kParameterControl), c.parameterRequests);
        EXPECT_EQ(run.Count(wire::kWriteMemory), 0u);
        // An empty expected log marks a silent end: no result log at all, and the exit code says
        // the run ended before a result.
        if (c.log.empty()) {
            EXPECT_EQ(run.frame.exitCode, exit_codes::kEndedBeforeResult);
            EXPECT_FALSE(run.ResultLogWritten());
            continue;
        }
        EXPECT_EQ(run.ResultLog(), c.log);
        EXPECT_EQ(run.frame.exitCode, 17);
        EXPECT_TRUE(run.window.alarm);
        EXPECT_TRUE(run.window.systemMenu);
    }
}

// A byte that went wrong fails the comparison; a request that failed all its
// attempts ends the run there, before anything is saved or read.
TEST(ParameterUpdate, FailuresEndWith17AndTheAlarm) {
    struct Case {
        const char* name;
        const char* fault;
        size_t writes;
        size_t saves;   // ParameterControl requests beyond the first
        size_t reads;
    } cases[] = {
        {"a written byte goes wrong", "WRITEMEMORY #5 CORRUPT", 200, 1, 200},
        {"a write gets lost", "WRITEMEMORY #50 FAIL", 49, 0, 0},
        {"the save is not answered", "PARAMETER #2 FAIL", 200, 0, 0},
        {"a read gets lost", "READMEMORY #7 FAIL", 200, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterRun run(ParameterFile(200), [&](sim::HubConfig& h) { h.faults.requestRules.push_back(Rule(c.fault)); });
        // CloseOnFail makes every failure close the window once, which the last check relies on.
        run.frame.runtime.CloseOnFail = 1;

        ParameterUpdate(run.context);

        // Counts include only successful requests: a write failing at #50 leaves 49, and a read
        // failing at #7 leaves 6. A corrupted write at #5 still lets all 200 writes, the save and
        // all 200 reads through, and only the comparison fails.
        EXPECT_EQ(run.Count(wire::kWriteMemory), c.writes);
        EXPECT_EQ(run.Count(wire::kParameterControl), 1 + c.saves);
        EXPECT_EQ(run.Count(wire::kReadMemory), c.reads);
        EXPECT_EQ(run.ResultLog(), Lines{"Failure"});
        EXPECT_EQ(run.frame.exitCode, 17);
        EXPECT_EQ(run.frame.operatorMessages.fontColour, colours::kRed);
        EXPECT_TRUE(run.window.alarm);
        EXPECT_EQ(run.window.closes, 1);
    }
}

}  // namespace
}  // namespace nuv
