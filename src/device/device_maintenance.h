// Removal of device nodes by hardware ID, rescan of the device tree, and the
// revision number of a present device.
#pragma once

#include <cstdint>
#include <string>

namespace nuv {

struct DeviceSession;

void RemoveMatchingDevices(DeviceSession& session, const std::string& hardwareId);
void RescanDeviceTree(DeviceSession& session);
int32_t FindDeviceRevision(DeviceSession& session, const std::string& hardwareId);

}  // namespace nuv
