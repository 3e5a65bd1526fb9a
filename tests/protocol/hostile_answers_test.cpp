// Answers of a device that does not keep to the protocol, found by the
// device-answers fuzzer: the host copies nothing it did not ask for and
// never reads past its own buffers.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "protocol/device_modes.h"
#include "protocol/memory_reads.h"
#include "protocol/protocol_rig.h"

namespace nuv {
namespace {

using sim::Family;
using sim::HubMode;
using testing::ProtocolRig;

// The identification read in flash mode with its answer spoiled at one byte
// of the report (0: report ID, 1: opcode, 2 to 4: address, 5: count). Only an
// answer that repeats the whole address and the count is taken; the
// comparison stops at the request's last byte.
TEST(HostileAnswers, OnlyAnAnswerRepeatingAddressAndCountIsCopied) {
    const struct {
        int spoiledAt;   // -1: the answer as the device gave it
        bool copied;
    } cases[] = {{-1, true}, {1, true}, {2, false}, {3, false}, {4, false}, {5, false}, {6, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spoiledAt);
        ProtocolRig rig;
        rig.AddHub(Family::Default, HubMode::Flash, [](sim::HubConfig& h) { h.identification = {0x81, 0x75, 0x00}; });
        ConnectDevice(rig.session, DeviceMode::Flash);
        rig.hid.afterGet = [&](uint8_t* report) {
            if (c.spoiledAt >= 0) report[c.spoiledAt] ^= 0x40;
        };
        std::array<uint8_t, 3> bytes = {0xEE, 0xEE, 0xEE};
        EXPECT_EQ(ReadIdentification(rig.session, 0xF02000, bytes.data()), c.copied);
        const std::array<uint8_t, 3> expected =
            c.copied ? std::array<uint8_t, 3>{static_cast<uint8_t>(c.spoiledAt == 6 ? 0x81 ^ 0x40 : 0x81), 0x75, 0x00}
                     : std::array<uint8_t, 3>{0xEE, 0xEE, 0xEE};
        EXPECT_EQ(bytes, expected);
    }
}

}  // namespace
}  // namespace nuv
