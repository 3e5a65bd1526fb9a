// The services of a host with no device under the contract suite: every
// walk is empty, every handle bad, and the calls that need a device give
// the documented answers of a backend that cannot provide them.
#include "platform/contract/device_services_contract.h"
#include "platform/null_device_services.h"

namespace nuv::testing {
namespace {

class NullServicesHost : public HostUnderTest {
public:
    static std::string WhyNot() { return {}; }
    HidServices& hid() override { return null_.hid; }
    DeviceTreeServices& deviceTree() override { return null_.deviceTree; }
    bool PlaceKnownDevice() override { return false; }

private:
    NullDeviceServices null_;
};

TEST(NullDeviceServices, CallsOnAMemberGiveTheUnsupportedAnswers) {
    NullDeviceServices null;
    const DeviceInfoSet set = null.deviceTree.GetDeviceSet();
    const DeviceInfoData member;
    uint8_t buffer[64] = {};
    uint32_t required = 0;
    EXPECT_FALSE(null.deviceTree.GetHardwareIds(set, member, buffer, sizeof buffer, required));
    EXPECT_EQ(null.deviceTree.GetLastError(), kErrorInvalidData);
    EXPECT_FALSE(null.deviceTree.RemoveDevice(set, member));
    null.deviceTree.DestroyDeviceSet(set);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(NullServices, DeviceServicesContract, OneHost<NullServicesHost>());

}  // namespace nuv::testing
