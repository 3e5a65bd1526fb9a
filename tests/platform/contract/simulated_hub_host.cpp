// The simulated hub's services under the contract suite.
#include "platform/contract/device_services_contract.h"
#include "platform/virtual/virtual_clock.h"
#include "sim/simulated_hub.h"

namespace nuv::testing {
namespace {

class SimulatedHubHost : public HostUnderTest {
public:
    static std::string WhyNot() { return {}; }
    HidServices& hid() override { return hub_.hid(); }
    DeviceTreeServices& deviceTree() override { return hub_.deviceTree(); }
    bool PlaceKnownDevice() override {
        if (hub_.DeviceCount() == 0) {
            hub_.AddOtherInterface({});       // a keyboard first: the device is not always member 0
            hub_.AddDevice(sim::DefaultHubConfig(sim::Family::Default));
        }
        return true;
    }

private:
    VirtualClock clock_;
    sim::SimulatedSensorHub hub_{clock_};
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(SimulatedHub, DeviceServicesContract, OneHost<SimulatedHubHost>());

}  // namespace nuv::testing
