// The real device services under the host's own HID, SetupAPI and
// Configuration Manager: everything present is walked and read; a build
// machine has no sensor hub attached.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/win32_device_tree_services.h"
#include "platform/win32/win32_hid_services.h"

namespace nuv {
namespace {

// Caps each enumeration loop, so a set whose end is never reported still stops. Later tests also
// use it as an index past the last member.
constexpr uint32_t kMaxMembers = 4096;
// A HID interface reporting any of these usage pages counts as a sensor hub, and the walk expects
// to find none.
const std::set<uint16_t> kSensorHubUsagePages = {0xFF83, 0xFF85, 0xFF89, 0xFF52};

// Holds what the walk learned about one interface. The caps field means something only when
// hasCaps is true, and hasCaps can be true only when opened is.
struct HidInterface {
    std::string path;
    bool opened = false;
    bool hasCaps = false;
    HidCaps caps;
};

// Two-step detail read of one member; empty when there is none.
std::string ReadInterfacePath(Win32HidServices& services, DeviceInfoSet set, uint32_t index) {
    uint32_t required = 0;
    // The first call passes no buffer and only asks for the size. When required stays 0, the
    // member has no detail and the path is empty.
    services.GetInterfaceDetail(set, index, nullptr, 0, required);
    if (required == 0) return {};
    // The buffer is filled with 'x' rather than zeros, so a path the call leaves unterminated
    // fails the check below instead of passing by accident.
    std::vector<char> buffer(required, 'x');
    uint32_t again = 0;
    if (!services.GetInterfaceDetail(set, index, buffer.data(), required, again)) return {};
    EXPECT_NE(std::find(buffer.begin(), buffer.end(), '\0'), buffer.end()) << "path not terminated";
    return std::string(buffer.data());
}

// Walks every HID interface: reads its path, opens it, takes its caps through preparsed data,
// reads its attributes and closes the handle. Each interface is kept even when it could not be
// opened.
std::vector<HidInterface> WalkHidInterfaces(Win32HidServices& services) {
    std::vector<HidInterface> found;
    const DeviceInfoSet set = services.GetInterfaceSet();
    EXPECT_NE(set, kInvalidInfoSet);
    if (set == kInvalidInfoSet) return found;
    for (uint32_t index = 0; index < kMaxMembers && services.EnumInterface(set, index); ++index) {
        HidInterface item;
        item.path = ReadInterfacePath(services, set, index);
        EXPECT_FALSE(item.path.empty()) << "interface " << index << " without a path";
        const DeviceHandle handle = services.OpenDevice(item.path);
        // A handle of 0 means the open failed. Such an interface is still recorded, with opened
        // and hasCaps left false.
        item.opened = handle != 0;
        if (item.opened) {
            PreparsedData data = 0;
            if (services.GetPreparsedData(handle, data)) {
                item.hasCaps = services.GetCaps(data, item.caps);
                // The preparsed data is freed whether or not GetCaps succeeded.
                services.FreePreparsedData(data);
            }
            HidAttributes attributes;
            // Only the call itself is exercised here; the attributes it reads are not examined.
            services.GetAttributes(handle, attributes);
            services.CloseDevice(handle);
        }
        found.push_back(item);
    }
    // Checks that the loop ended because enumeration ran out, not because it reached kMaxMembers.
    EXPECT_EQ(services.GetLastError(), kErrorNoMoreItems);
    services.DestroyInterfaceSet(set);
    return found;
}

TEST(Win32DeviceServicesTest, HidWalkFindsNoSensorHub) {
    Win32HidServices services;
    for (const HidInterface& item : WalkHidInterfaces(services)) {
        // Interfaces whose caps could not be read cannot show a usage page and are skipped.
        if (item.hasCaps)
            EXPECT_EQ(kSensorHubUsagePages.count(item.caps.usagePage), 0u) << item.path;
    }
}

TEST(Win32DeviceServicesTest, DetailReadAsksForTheSizeFirst) {
    Win32HidServices services;
    const DeviceInfoSet set = services.GetInterfaceSet();
    ASSERT_NE(set, kInvalidInfoSet);
    if (!services.EnumInterface(set, 0)) {
        services.DestroyInterfaceSet(set);
        GTEST_SKIP() << "no HID interface present";
    }
    uint32_t required = 0;
    EXPECT_FALSE(services.GetInterfaceDetail(set, 0, nullptr, 0, required));
    EXPECT_EQ(services.GetLastError(), kErrorInsufficientBuffer);
    EXPECT_GT(required, 8u);
    // One byte short of the record: refused, nothing written past the buffer.
    std::vector<char> shortBuffer(required - 1 + 16, '#');
    uint32_t again = 0;
    EXPECT_FALSE(services.GetInterfaceDetail(set, 0, shortBuffer.data(), required - 1, again));
    for (size_t i = required - 1; i < shortBuffer.size(); ++i) EXPECT_EQ(shortBuffer[i], '#');
    services.DestroyInterfaceSet(set);
}

TEST(Win32DeviceServicesTest, NoInterfaceBeyondTheLastMember) {
    Win32HidServices services;
    const DeviceInfoSet set = services.GetInterfaceSet();
    ASSERT_NE(set, kInvalidInfoSet);
    // No real set has kMaxMembers members, so this index must be refused with the no-more-items
    // error, and so must the detail read at it.
    EXPECT_FALSE(services.EnumInterface(set, kMaxMembers));
    EXPECT_EQ(services.GetLastError(), kErrorNoMoreItems);
    uint32_t required = 0;
    EXPECT_FALSE(services.GetInterfaceDetail(set, kMaxMembers, nullptr, 0, required));
    services.DestroyInterfaceSet(set);
}

TEST(Win32DeviceServicesTest, FeatureReportsOnNoHandleFail) {
    Win32HidServices services;
    // Only the first byte is 0x5A and the rest are zero. Handle 0 is the value a failed OpenDevice
    // returns.
    std::array<uint8_t, 64> report{0x5A};
    EXPECT_FALSE(services.SetFeature(0, report.data(), 64));
    EXPECT_NE(services.GetLastError(), 0u);
    EXPECT_FALSE(services.GetFeature(0, report.data(), 64));
    EXPECT_NE(services.GetLastError(), 0u);
    // A path that names no present device must open to 0.
    EXPECT_EQ(services.OpenDevice("\\\\?\\hid#no_such_device#0#{4d1e55b2-f16f-11cf-88cb-001111000030}"),
              0u);
}

// Reads one member's hardware-ID list the way the maintenance walk does.
struct HardwareIdRead {
    bool hasIds = false;
    // Holds the last error seen when the read did not succeed.
    uint32_t failure = 0;
    std::vector<uint8_t> list;
};

// Starts with no buffer and a size of 0. After each insufficient-buffer error it resizes the
// buffer to the reported size and tries again, for at most 8 attempts. Any other error ends the
// read with hasIds false.
HardwareIdRead ReadHardwareIds(Win32DeviceTreeServices& services, DeviceInfoSet set,
                               const DeviceInfoData& member) {
    HardwareIdRead read;
    uint32_t size = 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        uint32_t required = 0;
        if (services.GetHardwareIds(set, member, read.list.empty() ? nullptr : read.list.data(), size,
                                    required)) {
            read.hasIds = true;
            // On success the list keeps the size of the buffer that was passed in.
            read.list.resize(size);
            return read;
        }
        read.failure = services.GetLastError();
        if (read.failure != kErrorInsufficientBuffer) return read;
        size = required;
        read.list.assign(size, 0);
    }
    // Only reached when the required size went on changing through all eight attempts.
    ADD_FAILURE() << "hardware-ID size never settled";
    return read;
}

// The entries of a list of zero-terminated strings ended by an empty one.
// The data may go on after that end (Wine stores trailing bytes for some
// root devices), so the walk is bounded by the returned size only.
struct IdList {
    std::vector<std::string> entries;
    bool ended = false;   // the empty entry was found inside the data
};

// For the bytes A B 0 C 0 0, the walk takes "AB" and moves to index 3, takes "C" and moves to 5,
// then finds 0 there and sets ended. For the bytes A B with no terminator, it takes "AB", moves to
// 3, leaves the loop and ended stays false.
IdList Entries(const std::vector<uint8_t>& list) {
    IdList result;
    size_t at = 0;
    while (at < list.size()) {
        if (list[at] == 0) {
            result.ended = true;
            break;
        }
        size_t end = at;
        while (end < list.size() && list[end] != 0) ++end;
        result.entries.emplace_back(list.begin() + at, list.begin() + end);
        at = end + 1;
    }
    return result;
}

TEST(Win32DeviceServicesTest, DeviceTreeWalkReadsHardwareIds) {
    Win32DeviceTreeServices services;
    const DeviceInfoSet set = services.GetDeviceSet();
    ASSERT_NE(set, kInvalidInfoSet);
    uint32_t members = 0;
    uint32_t withIds = 0;
    DeviceInfoData member;
    // One DeviceInfoData is reused for every member, and the count of members doubles as the
    // enumeration index.
    for (; members < kMaxMembers && services.EnumDevice(set, members, member); ++members) {
        const HardwareIdRead read = ReadHardwareIds(services, set, member);
        if (!read.hasIds) {
            // A member without hardware IDs is accepted only when the read failed with the
            // invalid-data error.
            EXPECT_EQ(read.failure, kErrorInvalidData) << "member " << members;
            continue;
        }
        ++withIds;
        const IdList ids = Entries(read.list);
        EXPECT_TRUE(ids.ended) << "member " << members << ": list without its empty end";
        EXPECT_FALSE(ids.entries.empty()) << "member " << members;
        for (const std::string& id : ids.entries) {
            // Neither of these vendor and product fragments may appear in any hardware ID, since
            // the machine has no known device attached.
            EXPECT_EQ(id.find("VID_1EE9&PID_5150"), std::string::npos) << id;
            EXPECT_EQ(id.find("VID_1EE9&PID_51DB"), std::string::npos) << id;
        }
    }
    EXPECT_EQ(services.GetLastError(), kErrorNoMoreItems);
    EXPECT_GT(members, 0u) << "a system has at least its root devices";
    EXPECT_GT(withIds, 0u);
    services.DestroyDeviceSet(set);
}

// Wine is recognised by ntdll exporting wine_get_version.
bool RunningUnderWine() {
    HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

TEST(Win32DeviceServicesTest, ConfigurationManagerRescanSequence) {
    constexpr uint32_t kCrAccessDenied = 0x33;
    Win32DeviceTreeServices services;
    CmMachine machine = 0;
    const uint32_t connected = services.CmConnectMachine(machine);
    // The test is skipped only when the connect was access-denied and the process runs under Wine.
    // Any other failure stops the test at the assert below.
    if (connected == kCrAccessDenied && RunningUnderWine())
        GTEST_SKIP() << "Wine refuses CM_Connect_MachineA: the rescan reports its connect failure";
    ASSERT_EQ(connected, kCrSuccess);
    DevInst root = 0;
    EXPECT_EQ(services.CmLocateRootNode(root, machine), kCrSuccess);
    EXPECT_NE(root, 0u);
    // The result of the re-enumeration is not checked; only the connect, the root locate and the
    // disconnect around it must succeed.
    services.CmReenumerateDevNode(root, kCmReenumerateRetryInstallation, machine);
    EXPECT_EQ(services.CmDisconnectMachine(machine), kCrSuccess);
}

}  // namespace
}  // namespace nuv
