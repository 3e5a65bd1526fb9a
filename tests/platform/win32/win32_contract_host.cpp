// The Windows services under the contract suite. A build machine (and Wine)
// has no sensor hub, so what needs the known device is not exercised here:
// its usage pair and identity, the feature reports and their report ID, a
// closed handle (the system may hand its number on), and the removal of a
// node. The walks, the two-step reads over whatever the system shows, the
// bad handle and the rescan sequence are. Wine refuses CM_Connect_MachineA,
// which the callers report as a failed rescan.
#include <windows.h>

#include "platform/contract/device_services_contract.h"
#include "platform/win32/win32_device_tree_services.h"
#include "platform/win32/win32_hid_services.h"

namespace nuv::testing {
namespace {

bool RunningUnderWine() {
    HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

class Win32Host : public HostUnderTest {
public:
    static std::string WhyNot() { return {}; }
    HidServices& hid() override { return hid_; }
    DeviceTreeServices& deviceTree() override { return tree_; }
    bool PlaceKnownDevice() override { return false; }
    bool ClosedHandlesAreInert() const override { return false; }
    bool RescanRefused(uint32_t connectResult) const override {
        constexpr uint32_t kCrAccessDenied = 0x33;
        return connectResult == kCrAccessDenied && RunningUnderWine();
    }

private:
    Win32HidServices hid_;
    Win32DeviceTreeServices tree_;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Win32, DeviceServicesContract, OneHost<Win32Host>());

}  // namespace nuv::testing
