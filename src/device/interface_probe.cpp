/*
 * Reports whether any present HID interface matches one of the wanted pairs, opening each
 * interface only for the check and closing it before moving on, so no handle outlives the walk.
 */
#include <string>

#include "device/device_session.h"
#include "device/discovery.h"

namespace nuv {

bool ProbeInterfaces(DeviceSession& session, std::span<const WantedInterface> wanted) {
    HidServices& services = session.hid;
    bool found = false;
    WalkHidInterfaces(session, InterfaceSetUse::PerWalk, [&](int32_t, const std::string& path) {
        const DeviceHandle handle = services.OpenDevice(path);
        if (handle == 0) return true;
        for (const WantedInterface& candidate : wanted) {
            if (MatchHidDevice(session, handle, candidate.pair, candidate.filter)) {
                found = true;
                break;
            }
        }
        services.CloseDevice(handle);
        // False ends the walk at the first match.
        return !found;
    });
    return found;
}

}  // namespace nuv
