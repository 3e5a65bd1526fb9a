#include <initializer_list>
#include <string>

#include "device/device_session.h"
#include "device/discovery.h"
#include "wire/wire_format.h"

namespace nuv {

namespace {

using wire::Family;
using wire::UsagePair;

// Walks the interfaces with a handle of its own and stops at the first one
// that matches any of the pairs, tried in the order given.
bool ProbeFamily(DeviceSession& session, std::initializer_list<UsagePair> pairs) {
    HidServices& services = session.hid;
    bool found = false;
    WalkHidInterfaces(session, InterfaceSetUse::PerWalk, [&](int32_t, const std::string& path) {
        const DeviceHandle handle = services.OpenDevice(path);
        if (handle == 0) return true;
        for (const UsagePair& pair : pairs) {
            if (MatchHidDevice(session, handle, pair)) {
                found = true;
                break;
            }
        }
        services.CloseDevice(handle);
        return !found;
    });
    return found;
}

}  // namespace

// The FF85 family's flash mode is the default family's, so only its
// application firmware tells it apart.
bool ProbeFF85(DeviceSession& session) { return ProbeFamily(session, {wire::ApplicationUsage(Family::FF85)}); }

bool ProbeFF89(DeviceSession& session) {
    return ProbeFamily(session, {wire::ApplicationUsage(Family::FF89), wire::FlashUsages(Family::FF89)[0]}) &&
           session.settings.Ignore8910 == 0;
}

bool ProbeFF52(DeviceSession& session) {
    return ProbeFamily(session, {wire::ApplicationUsage(Family::FF52), wire::FlashUsages(Family::FF52)[0]});
}

}  // namespace nuv
