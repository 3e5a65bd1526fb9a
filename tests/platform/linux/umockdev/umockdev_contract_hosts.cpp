// The Linux device services under the contract suite, on the emulated
// machine, once for each way they reach a device: a hidraw node, and
// libusb past the kernel driver of an interface that has none.
#include "platform/contract/device_services_contract.h"
#include "platform/linux/umockdev/linux_machine_fixture.h"

namespace nuv::testing {
namespace {

class UmockdevHidrawHost : public HostUnderTest {
public:
    static std::string WhyNot() { return UmockdevUnavailableReason(); }
    HidServices& hid() override { return m_.hid; }
    DeviceTreeServices& deviceTree() override { return m_.deviceTree; }
    bool PlaceKnownDevice() override {
        if (m_.hub.DeviceCount() == 0) {
            m_.machine.AddOtherDevice({});   // a keyboard first: the device is not always member 0
            Shape(m_.machine);
            m_.AddHub(sim::DefaultHubConfig(sim::Family::Default));
        }
        return true;
    }
    void Settle() override { m_.syncing.Sleep(1); }

protected:
    virtual void Shape(UmockdevMachine&) {}

private:
    LinuxMachine m_;
};

// The hub's application interface as hid-sensor-hub holds it, without a hidraw node.
class UmockdevLibusbHost : public UmockdevHidrawHost {
    void Shape(UmockdevMachine& machine) override { machine.SensorHubLayout(0); }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(LinuxHidraw, DeviceServicesContract, OneHost<UmockdevHidrawHost>());
INSTANTIATE_TEST_SUITE_P(LinuxLibusb, DeviceServicesContract, OneHost<UmockdevLibusbHost>());

}  // namespace nuv::testing
