// A system (or a replayed record) that asks for a buffer of gigabytes gets
// no such buffer: the answer counts as a failed call.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "device/discovery.h"
#include "device/hardware_id_list.h"
#include "platform/null_device_services.h"

namespace nuv {
namespace {

struct SizeAskingHid : NullHidServices {
    uint32_t asked = 0;
    int fetches = 0;   // calls that came with a buffer
    bool EnumInterface(DeviceInfoSet, uint32_t) override { return true; }
    uint32_t GetLastError() override { return kErrorInsufficientBuffer; }
    bool GetInterfaceDetail(DeviceInfoSet, uint32_t, char* buffer, uint32_t, uint32_t& required) override {
        if (buffer != nullptr) ++fetches;
        required = asked;
        return false;
    }
};

struct SizeAskingTree : NullDeviceTreeServices {
    uint32_t asked = 0;
    uint32_t GetLastError() override { return kErrorInsufficientBuffer; }
    bool GetHardwareIds(DeviceInfoSet, const DeviceInfoData&, uint8_t*, uint32_t, uint32_t& required) override {
        required = asked;
        return false;
    }
};

TEST(OversizedAnswer, IsAFailedCallWithoutItsBuffer) {
    for (const uint32_t asked : {uint32_t{64 * 1024 + 1}, uint32_t{0xFFFFFFFF}}) {
        SCOPED_TRACE(asked);
        SizeAskingHid hid;
        hid.asked = asked;
        const HidInterfaceSet set(hid);
        std::string path;
        EXPECT_FALSE(GetHidInterfacePath(set, 0, path));
        EXPECT_EQ(hid.fetches, 0);

        SizeAskingTree tree;
        tree.asked = asked;
        std::vector<uint8_t> list;
        EXPECT_EQ(ReadHardwareIdList(tree, 1, DeviceInfoData{}, list), HardwareIdRead::Failed);
        EXPECT_TRUE(list.empty());
    }
}

}  // namespace
}  // namespace nuv
