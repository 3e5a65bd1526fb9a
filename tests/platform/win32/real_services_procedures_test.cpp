// Discovery and device-manager maintenance on the host's real services: the
// build machine has no sensor hub, so every search and lookup comes back empty
// and nothing is removed.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/frame.h"
#include "device/device_maintenance.h"
#include "device/device_session.h"
#include "device/discovery.h"
#include "image/image_stream.h"
#include "platform/native_host.h"
#include "platform/win32/win32_device_tree_services.h"
#include "protocol/family_probes.h"

namespace nuv {
namespace {

class RealServicesProcedures : public ::testing::Test {
protected:
    std::unique_ptr<NativeHost> native = MakeNativeHost({}, std::nullopt);
    Frame frame{native->host()};
    ImageStream image;
    DeviceSession session{frame, image};
};

TEST_F(RealServicesProcedures, SearchAndProbesFindNoSensorHub) {
    frame.diagnosticTrace.Clear();
    OpenMatchingDevices(session, {0xFF83, 0x80}, ProductIdFilter::Applies);
    EXPECT_EQ(session.deviceTable.MatchedCount, 0);
    EXPECT_EQ(session.diagnosticTrace.lines, std::vector<std::string>{"Find 0 NUV SensorHub."});
    CloseAllDevices(session);
    for (bool found : ProbeFamilies(session).found) EXPECT_FALSE(found);
}

TEST_F(RealServicesProcedures, MaintenanceFindsNothingToRemove) {
    const std::vector<std::string> before = frame.operatorMessages.lines;
    RemoveMatchingDevices(session, frame.runtime.MainHWid);
    EXPECT_EQ(session.operatorMessages.lines, before);
    EXPECT_EQ(FindDeviceRevision(session, frame.runtime.MainHWid), 0);
    EXPECT_EQ(FindDeviceRevision(session, frame.settings.BootHWid), 0);
}

// The first hardware ID the host lists, to look up something that is present.
std::string SomePresentHardwareId() {
    Win32DeviceTreeServices services;
    const DeviceInfoSet set = services.GetDeviceSet();
    std::string id;
    DeviceInfoData member;
    for (uint32_t index = 0; id.empty() && services.EnumDevice(set, index, member); ++index) {
        uint32_t required = 0;
        if (services.GetHardwareIds(set, member, nullptr, 0, required) || required == 0) continue;
        std::vector<uint8_t> list(required, 0);
        if (services.GetHardwareIds(set, member, list.data(), required, required))
            id.assign(list.begin(), std::find(list.begin(), list.end(), 0));
    }
    services.DestroyDeviceSet(set);
    return id;
}

TEST_F(RealServicesProcedures, RevisionOfAPresentDeviceStaysInsideItsList) {
    // Host devices rarely carry "&REV_" digits where the lookup reads them.
    const std::string id = SomePresentHardwareId();
    if (id.empty()) GTEST_SKIP() << "no device with hardware IDs";
    EXPECT_GE(FindDeviceRevision(session, id), 0) << id;
}

bool RunningUnderWine() {
    HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

TEST_F(RealServicesProcedures, RescanReportsItsOutcome) {
    frame.operatorMessages.Clear();
    RescanDeviceTree(session);
    const std::vector<std::string>& lines = frame.operatorMessages.lines;
    // Wine refuses to connect to the Configuration Manager.
    if (RunningUnderWine() && lines == std::vector<std::string>{"Error!! CM_Connect_Machine"}) return;
    EXPECT_EQ(lines, std::vector<std::string>{"Rescan Device Manager!"});
}

}  // namespace
}  // namespace nuv
