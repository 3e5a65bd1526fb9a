#include <string>

#include "device/device_session.h"
#include "device/discovery.h"

namespace nuv {

namespace {

// MatchedCount is 8-bit: at most this many devices are held, so slot 255
// stays empty and further matches are closed rather than wrapping the count.
constexpr int kMaxHeld = 255;

}  // namespace

void OpenMatchingDevices(DeviceSession& session, wire::UsagePair wanted, ProductIdFilter filter, InterfaceSetUse use) {
    HidServices& services = session.hid;
    DeviceTable& table = session.deviceTable;
    table.MatchedCount = 0;
    WalkHidInterfaces(session, use, [&](int32_t, const std::string& path) {
        const DeviceHandle handle = services.OpenDevice(path);
        if (handle == 0) return true;
        const bool matched = MatchHidDevice(session, handle, wanted, filter);
        if (matched && table.MatchedCount < kMaxHeld) {
            table.Handles[table.MatchedCount] = handle;
            ++table.MatchedCount;
        } else {
            services.CloseDevice(handle);
        }
        return true;
    });
    session.diagnosticTrace.Append("Find " + std::to_string(table.MatchedCount) + " NUV SensorHub.");
}

void CloseAllDevices(DeviceSession& session) {
    for (DeviceHandle& handle : session.deviceTable.Handles) {
        if (handle != 0) session.hid.CloseDevice(handle);
        handle = 0;
    }
}

}  // namespace nuv
