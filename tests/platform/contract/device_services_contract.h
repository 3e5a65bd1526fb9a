// What every implementation of the HID and device-tree services promises
// its callers (platform/hid_services.h, platform/device_tree_services.h),
// as one suite that runs against each host. A host comes as a
// HostUnderTest: its services, and, where it can, one known device put in
// place. A new host is a HostUnderTest and one INSTANTIATE_TEST_SUITE_P line.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/device_tree_services.h"
#include "platform/hid_services.h"

namespace nuv::testing {

// The device a host puts in place: the default family's hub in its
// application firmware, which echoes each report sent on its report ID.
struct KnownDevice {
    static constexpr HidCaps kCaps{0xFF83, 0x80};
    static constexpr HidAttributes kAttributes{0x1EE9, 0x5150, 0x0100};
    static constexpr uint8_t kReportId = 0x5A;
    static std::vector<std::string> HardwareIds() {
        return {"USB\\VID_1EE9&PID_5150&REV_0100", "USB\\VID_1EE9&PID_5150"};
    }
};

class HostUnderTest {
public:
    virtual ~HostUnderTest() = default;
    virtual HidServices& hid() = 0;
    virtual DeviceTreeServices& deviceTree() = 0;

    // Puts the known device in place and lets the system show it; false
    // where this host cannot show a device.
    virtual bool PlaceKnownDevice() = 0;
    // Lets the system catch up with a removal or a rescan, as the callers' waits do.
    virtual void Settle() {}
    // Whether a closed handle may be passed again: not where the system
    // may hand its number to something else.
    virtual bool ClosedHandlesAreInert() const { return true; }
    // Whether the system refuses this process the rescan with that result
    // (callers then report the failure; nothing to check here).
    virtual bool RescanRefused(uint32_t /*connectResult*/) const { return false; }
};

// Makes a host; nothing, with the reason, where it cannot run here.
struct HostFactory {
    std::function<std::unique_ptr<HostUnderTest>(std::string& whyNot)> make;
    // Test names show no bytes of the function.
    friend void PrintTo(const HostFactory&, std::ostream* out) { *out << "host"; }
};

class DeviceServicesContract : public ::testing::TestWithParam<HostFactory> {
protected:
    void SetUp() override {
        std::string whyNot;
        host_ = GetParam().make(whyNot);
        if (!host_) GTEST_SKIP() << whyNot;
    }
    HidServices& hid() { return host_->hid(); }
    DeviceTreeServices& tree() { return host_->deviceTree(); }

    std::unique_ptr<HostUnderTest> host_;
};

// One factory as the suite's parameter: INSTANTIATE_TEST_SUITE_P(Name, DeviceServicesContract, OneHost<T>()).
template <typename Host>
auto OneHost() {
    return ::testing::Values(HostFactory{[](std::string& whyNot) -> std::unique_ptr<HostUnderTest> {
        whyNot = Host::WhyNot();
        if (!whyNot.empty()) return nullptr;
        return std::make_unique<Host>();
    }});
}

}  // namespace nuv::testing
