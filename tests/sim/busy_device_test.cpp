// Erase and program take time on the device; what a transfer gets meanwhile,
// and whether the host's pauses after erase and program are enough.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/device_modes.h"
#include "protocol/flash_requests.h"
#include "protocol/page_programming.h"
#include "protocol/protocol_rig.h"
#include "sim/hub_bench.h"
#include "sim/service_errors.h"

namespace nuv::sim {
namespace {

using namespace wire;

TEST(BusyDevice, TransfersWhileBusyFail) {
    DescribedBench bench("busy-fails");
    const DeviceHandle flash = bench.OpenFirst();
    ASSERT_TRUE(bench.Send(flash, 0, {kEraseBlocks, 0x00, 0x40, 0x00, 0x04, 0x00}));   // 4 blocks: 80 ms
    bench.clock.Advance(79);
    EXPECT_FALSE(bench.Send(flash, 0, {kClearPageBuffer}));
    EXPECT_EQ(bench.hub.hid().GetLastError(), kErrorGenFailure);
    Report answer;
    EXPECT_FALSE(bench.TryFetch(flash, 0, answer));
    bench.clock.Advance(1);
    EXPECT_TRUE(bench.Send(flash, 0, {kClearPageBuffer}));
    ASSERT_TRUE(bench.Send(flash, 0, {kProgramPage, 0x00, 0x40, 0x00, 0x00, 0x04}));   // 8 ms
    bench.clock.Advance(7);
    EXPECT_FALSE(bench.Send(flash, 0, {kClearPageBuffer}));
    bench.clock.Advance(1);
    EXPECT_TRUE(bench.Send(flash, 0, {kClearPageBuffer}));
}

TEST(BusyDevice, WhileBusyTheDeviceCanDropRequestsSilently) {
    DescribedBench bench("busy-ignores");
    const DeviceHandle flash = bench.OpenFirst();
    bench.Send(flash, 0, {kLoadPageBuffer, 0, 0, 1, 0x12});
    ASSERT_TRUE(bench.Send(flash, 0, {kProgramPage, 0x00, 0x40, 0x00, 0x00, 0x04}));
    EXPECT_TRUE(bench.Send(flash, 0, {kClearPageBuffer}));
    EXPECT_EQ(bench.device().pageBuffer()[0], 0x12);   // the clear was lost
    EXPECT_TRUE(bench.Send(flash, 0, {kPageBufferChecksum}));
    EXPECT_EQ(bench.Fetch(flash, 0), (Report{}));       // and the sum is answered with zeros
    bench.clock.Advance(8);
    EXPECT_TRUE(bench.Send(flash, 0, {kClearPageBuffer}));
    EXPECT_EQ(bench.device().pageBuffer()[0], 0xFF);
}

// The host pauses 5 ms after an erase and a program. A device busy longer
// costs it retries (FAIL) or a page whose buffer sum does not match (IGNORE).
TEST(BusyDevice, HostPausesMeetABusyDevice) {
    struct Case {
        const char* example;
        bool programmed;
        bool retried;
    } cases[] = {{"busy-fails", true, true}, {"busy-ignores", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.example);
        DescribedBench described(c.example);
        testing::ProtocolRig rig;
        rig.hub.AddDevice(described.description.devices[0]);
        ConnectDevice(rig.session, DeviceMode::Flash);
        std::vector<uint8_t> data(3 * kPageSize);
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i % 251);

        static_cast<void>(EraseBlocks(rig.session, 0x4000, 3));
        EXPECT_EQ(ProgramPages(rig.session, 0x4000, static_cast<int32_t>(data.size()), data.data()), c.programmed);
        const auto& flash = rig.hub.device(0).flash();
        EXPECT_EQ(std::equal(data.begin(), data.end(), flash.begin() + 0x4000), c.programmed);
        EXPECT_EQ(rig.CountTrace("failed HidD_SetFeature - 31") > 0, c.retried);
    }
}

}  // namespace
}  // namespace nuv::sim
