// Finding the sensor hub among the HID interfaces and holding its handles.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/hid_services.h"
#include "wire/wire_format.h"

namespace nuv {

struct DeviceSession;

// The present HID interfaces, taken once and released when the owner goes.
class HidInterfaceSet {
public:
    explicit HidInterfaceSet(HidServices& services);
    ~HidInterfaceSet();
    HidInterfaceSet(const HidInterfaceSet&) = delete;
    HidInterfaceSet& operator=(const HidInterfaceSet&) = delete;

    HidServices& services() const { return services_; }
    DeviceInfoSet handle() const { return set_; }

private:
    HidServices& services_;
    DeviceInfoSet set_;
};

// The device path of the interface at the index of the given set.
bool GetHidInterfacePath(const HidInterfaceSet& set, int32_t index, std::string& path);
// The same on a fresh set taken for this one index.
bool GetHidInterfacePath(DeviceSession& session, int32_t index, std::string& path);

// How a walk over the indexes gets its interfaces: one set for the whole walk,
// or a fresh set for every index (kept to measure the difference).
enum class InterfaceSetUse { PerWalk, PerIndex };

// Visits the indexes 0 to MAXSCANDEVICE - 1 that have an interface, in order,
// until the visitor returns false.
void WalkHidInterfaces(DeviceSession& session, InterfaceSetUse use,
                       const std::function<bool(int32_t index, const std::string& path)>& visit);

// Whether MAINTARGETPID, when set, must equal the product ID of a matching
// interface. Which interfaces it pins is the family table's to say.
enum class ProductIdFilter { Applies, None };

// An interface the host looks for.
struct WantedInterface {
    wire::UsagePair pair;
    ProductIdFilter filter = ProductIdFilter::None;
};

// Opens every interface with the wanted usage pair into the device table
// (expects it empty) and traces "Find N NUV SensorHub.".
void OpenMatchingDevices(DeviceSession& session, wire::UsagePair wanted, ProductIdFilter filter,
                         InterfaceSetUse use = InterfaceSetUse::PerWalk);
// Closes and empties every slot; leaves MatchedCount alone.
void CloseAllDevices(DeviceSession& session);
// Whether an open interface has the usage pair (and the product ID, where filtered).
bool MatchHidDevice(DeviceSession& session, DeviceHandle handle, wire::UsagePair wanted, ProductIdFilter filter);

// Whether any interface matches one of the wanted ones, tried in the order
// given on each interface; walks with handles of its own, stops at the first
// match and leaves the device table untouched.
bool ProbeInterfaces(DeviceSession& session, std::span<const WantedInterface> wanted);

}  // namespace nuv
