// The documented contracts of the device services, run against every host
// that instantiates the suite.
#include "platform/contract/device_services_contract.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace nuv::testing {
namespace {

// Far beyond any machine's interfaces; a walk that gets here never ends.
constexpr uint32_t kMostMembers = 4096;
// Fill byte for the 16 bytes after a GuardedBuffer's usable part; GuardIntact looks for exactly
// this value.
constexpr uint8_t kGuard = '#';

// A buffer of the given size followed by guard bytes, to see a write past its end.
struct GuardedBuffer {
    // Allocates size + 16 bytes, all set to the guard, then overwrites the first size bytes with
    // fill. The default 'x' is not a zero, so a path that comes back unterminated is not cut short
    // by a stray zero.
    explicit GuardedBuffer(uint32_t size, uint8_t fill = 'x') : size(size), bytes(size + 16, kGuard) {
        std::fill(bytes.begin(), bytes.begin() + size, fill);
    }
    // Checks only the guard tail; the usable bytes may hold anything.
    bool GuardIntact() const {
        return std::all_of(bytes.begin() + size, bytes.end(), [](uint8_t b) { return b == kGuard; });
    }
    // The interface-detail calls take a char pointer, while the hardware-ID calls take the byte
    // data directly.
    char* chars() { return reinterpret_cast<char*>(bytes.data()); }
    uint32_t size;
    std::vector<uint8_t> bytes;
};

// The path of one interface, read in two steps as the callers read it.
std::optional<std::string> ReadPath(HidServices& hid, DeviceInfoSet set, uint32_t index) {
    uint32_t required = 0;
    // The sizing call's result is ignored; only required counts. If required stays 0, that is read
    // as no path, as the walk test requires for a missing index.
    hid.GetInterfaceDetail(set, index, nullptr, 0, required);
    if (required == 0) return std::nullopt;
    GuardedBuffer buffer(required);
    // A separate out-variable, so the size the buffer was made for is still the one passed in.
    uint32_t again = 0;
    if (!hid.GetInterfaceDetail(set, index, buffer.chars(), required, again)) return std::nullopt;
    // strnlen stops at required, so a path with no terminator still gives at most required
    // characters.
    return std::string(buffer.chars(), strnlen(buffer.chars(), required));
}

std::vector<std::string> InterfacePaths(HidServices& hid) {
    std::vector<std::string> paths;
    const DeviceInfoSet set = hid.GetInterfaceSet();
    // An invalid set has nothing to destroy, so the early return is the only path that skips
    // DestroyInterfaceSet.
    if (set == kInvalidInfoSet) return paths;
    // Stops at the first failed EnumInterface or at kMostMembers. Interfaces whose path cannot be
    // read are dropped, so positions in the result need not match set indices.
    for (uint32_t index = 0; index < kMostMembers && hid.EnumInterface(set, index); ++index) {
        if (const std::optional<std::string> path = ReadPath(hid, set, index)) paths.push_back(*path);
    }
    hid.DestroyInterfaceSet(set);
    return paths;
}

std::optional<HidCaps> CapsOf(HidServices& hid, DeviceHandle handle) {
    PreparsedData data = 0;
    // No preparsed data means no caps. If data was obtained, it is freed whether or not GetCaps
    // succeeds.
    if (!hid.GetPreparsedData(handle, data)) return std::nullopt;
    HidCaps caps;
    const bool read = hid.GetCaps(data, caps);
    hid.FreePreparsedData(data);
    return read ? std::optional<HidCaps>(caps) : std::nullopt;
}

// An open handle on the known device's interface, found by its usage pair as discovery finds it; 0: none.
DeviceHandle OpenKnownInterface(HidServices& hid) {
    // Opens paths in walk order and returns the first handle whose caps match both usagePage and
    // usage. Handles that match nothing are closed, and paths that fail to open are skipped. The
    // caller owns the returned handle and must close it.
    for (const std::string& path : InterfacePaths(hid)) {
        const DeviceHandle handle = hid.OpenDevice(path);
        if (handle == 0) continue;
        const std::optional<HidCaps> caps = CapsOf(hid, handle);
        if (caps && caps->usagePage == KnownDevice::kCaps.usagePage && caps->usage == KnownDevice::kCaps.usage)
            return handle;
        hid.CloseDevice(handle);
    }
    return 0;
}

// Splits a list of zero-terminated entries that ends at an empty entry or at the end of the list.
// For example, bytes "AB\0C\0\0": at 0 the next zero is at 2, giving "AB" and at 3. Then "C" gives
// at 5, where list[5] is 0 and the loop stops. A last entry with no terminator runs to the end of
// the list, and at then passes size.
std::vector<std::string> Entries(const std::vector<uint8_t>& list) {
    std::vector<std::string> entries;
    size_t at = 0;
    while (at < list.size() && list[at] != 0) {
        const auto end = std::find(list.begin() + static_cast<std::ptrdiff_t>(at), list.end(), uint8_t{0});
        entries.emplace_back(list.begin() + static_cast<std::ptrdiff_t>(at), end);
        at = static_cast<size_t>(end - list.begin()) + 1;
    }
    return entries;
}

// Every member's hardware-ID list (nothing for a member without IDs).
std::vector<std::optional<std::vector<std::string>>> HardwareIdLists(DeviceTreeServices& tree) {
    // One element per member, in walk order, so element i belongs to member i. nullopt marks a
    // member whose list could not be read.
    std::vector<std::optional<std::vector<std::string>>> lists;
    const DeviceInfoSet set = tree.GetDeviceSet();
    if (set == kInvalidInfoSet) return lists;
    DeviceInfoData member;
    for (uint32_t index = 0; index < kMostMembers && tree.EnumDevice(set, index, member); ++index) {
        uint32_t required = 0;
        std::optional<std::vector<std::string>> ids;
        // The sizing call must fail with kErrorInsufficientBuffer before a buffer is made. A
        // success or any other error leaves ids empty.
        if (!tree.GetHardwareIds(set, member, nullptr, 0, required) &&
            tree.GetLastError() == kErrorInsufficientBuffer) {
            std::vector<uint8_t> list(required, 0);
            // required is both the buffer size passed in and the size reported back.
            if (tree.GetHardwareIds(set, member, list.data(), required, required)) ids = Entries(list);
        }
        lists.push_back(ids);
    }
    tree.DestroyDeviceSet(set);
    return lists;
}

bool ListsKnownDevice(DeviceTreeServices& tree) {
    const auto lists = HardwareIdLists(tree);
    // A member counts only if its whole list equals HardwareIds in order; an empty optional never
    // compares equal.
    return std::any_of(lists.begin(), lists.end(), [](const auto& ids) { return ids == KnownDevice::HardwareIds(); });
}

// Both walks must end before kMostMembers and report kErrorNoMoreItems. An index past the end, not
// just the first missing one, gets the same answer. For interfaces, a missing index must also
// leave the path size at 0.
TEST_P(DeviceServicesContract, WalksEndAt259AndAMissingIndexIsNoMember) {
    host_->PlaceKnownDevice();
    const DeviceInfoSet interfaces = hid().GetInterfaceSet();
    ASSERT_NE(interfaces, kInvalidInfoSet);
    uint32_t count = 0;
    while (count < kMostMembers && hid().EnumInterface(interfaces, count)) ++count;
    ASSERT_LT(count, kMostMembers);
    EXPECT_EQ(hid().GetLastError(), kErrorNoMoreItems);
    // count + 7 asks for an index well past the end, not only the first missing one.
    EXPECT_FALSE(hid().EnumInterface(interfaces, count + 7));
    EXPECT_EQ(hid().GetLastError(), kErrorNoMoreItems);
    // The callers read a missing path as requiredSize left at 0.
    uint32_t required = 0;
    EXPECT_FALSE(hid().GetInterfaceDetail(interfaces, count, nullptr, 0, required));
    EXPECT_EQ(required, 0u);
    // The interface set is released before the device-tree half of the test begins.
    hid().DestroyInterfaceSet(interfaces);

    const DeviceInfoSet nodes = tree().GetDeviceSet();
    ASSERT_NE(nodes, kInvalidInfoSet);
    DeviceInfoData member;
    count = 0;
    while (count < kMostMembers && tree().EnumDevice(nodes, count, member)) ++count;
    ASSERT_LT(count, kMostMembers);
    EXPECT_EQ(tree().GetLastError(), kErrorNoMoreItems);
    EXPECT_FALSE(tree().EnumDevice(nodes, count + 7, member));
    EXPECT_EQ(tree().GetLastError(), kErrorNoMoreItems);
    tree().DestroyDeviceSet(nodes);
}

// For every interface, the sizing call fails with kErrorInsufficientBuffer. A buffer one byte
// short is refused without writing past it. The exact size succeeds with a non-empty path whose
// terminator lies inside the buffer.
TEST_P(DeviceServicesContract, InterfacePathIsReadInTwoStepsAndNeverPastTheBuffer) {
    host_->PlaceKnownDevice();
    const DeviceInfoSet set = hid().GetInterfaceSet();
    ASSERT_NE(set, kInvalidInfoSet);
    uint32_t index = 0;
    for (; index < kMostMembers && hid().EnumInterface(set, index); ++index) {
        SCOPED_TRACE(index);
        uint32_t required = 0;
        EXPECT_FALSE(hid().GetInterfaceDetail(set, index, nullptr, 0, required));
        EXPECT_EQ(hid().GetLastError(), kErrorInsufficientBuffer);
        // Must be above 1 so the short buffer has at least one byte and a one-character path still
        // leaves room for its terminator.
        ASSERT_GT(required, 1u);

        GuardedBuffer tooShort(required - 1);
        uint32_t again = 0;
        EXPECT_FALSE(hid().GetInterfaceDetail(set, index, tooShort.chars(), tooShort.size, again));
        // A refused call may still write inside the short buffer, but never into the guard after
        // it.
        EXPECT_TRUE(tooShort.GuardIntact());

        GuardedBuffer fits(required);
        ASSERT_TRUE(hid().GetInterfaceDetail(set, index, fits.chars(), fits.size, again));
        EXPECT_TRUE(fits.GuardIntact());
        const size_t length = strnlen(fits.chars(), fits.size);
        EXPECT_LT(length, fits.size) << "path not terminated inside the buffer";
        EXPECT_GT(length, 0u);
    }
    hid().DestroyInterfaceSet(set);
    // The skip comes after DestroyInterfaceSet, so the set is released even when no interface
    // exists.
    if (index == 0) GTEST_SKIP() << "no HID interface present";
}

TEST_P(DeviceServicesContract, KnownDeviceShowsItsUsagePairAndIdentity) {
    if (!host_->PlaceKnownDevice()) GTEST_SKIP() << "this host shows no device";
    const DeviceHandle handle = OpenKnownInterface(hid());
    ASSERT_NE(handle, 0u) << "no interface with the known usage pair";
    HidAttributes attributes;
    ASSERT_TRUE(hid().GetAttributes(handle, attributes));
    EXPECT_EQ(attributes.vendorId, KnownDevice::kAttributes.vendorId);
    EXPECT_EQ(attributes.productId, KnownDevice::kAttributes.productId);
    EXPECT_EQ(attributes.versionNumber, KnownDevice::kAttributes.versionNumber);
    // Preparsed data that was freed describes nothing.
    PreparsedData data = 0;
    ASSERT_TRUE(hid().GetPreparsedData(handle, data));
    hid().FreePreparsedData(data);
    HidCaps caps;
    // The check runs only where the host lets a stale value be passed again: GetCaps on freed
    // preparsed data must then fail.
    if (host_->ClosedHandlesAreInert()) { EXPECT_FALSE(hid().GetCaps(data, caps)); }
    hid().CloseDevice(handle);
}

// Byte 0 is the report ID, on a set and on entry to a get; the whole
// 64-byte report travels, and no other length does.
TEST_P(DeviceServicesContract, FeatureReportsTravelWholeUnderTheReportIdOfByteZero) {
    if (!host_->PlaceKnownDevice()) GTEST_SKIP() << "this host shows no device";
    const DeviceHandle handle = OpenKnownInterface(hid());
    ASSERT_NE(handle, 0u);
    std::array<uint8_t, 64> sent{};
    const char text[] = "Vandrel Co Ltd";
    // sizeof text includes the terminator, so the text and its zero fill bytes 1 to 15.
    std::memcpy(sent.data() + 1, text, sizeof text);
    // Fills bytes 16 to 63 with 0xB0 to 0xDF (0xA0 + 16 to 0xA0 + 63), so every payload byte is
    // set and a shifted or truncated echo shows up.
    for (size_t i = 1 + sizeof text; i < sent.size(); ++i) sent[i] = static_cast<uint8_t>(0xA0 + i);
    // The expected echo is bytes 1 to 63 of sent; byte 0, the report ID, is not part of it.
    const std::array<uint8_t, 63> payload = [&] {
        std::array<uint8_t, 63> p{};
        std::copy(sent.begin() + 1, sent.end(), p.begin());
        return p;
    }();
    // Drops byte 0 of a report, so only the 63 payload bytes are compared.
    auto PayloadOf = [](const std::array<uint8_t, 64>& report) {
        std::array<uint8_t, 63> p{};
        std::copy(report.begin() + 1, report.end(), p.begin());
        return p;
    };

    sent[0] = KnownDevice::kReportId;
    ASSERT_TRUE(hid().SetFeature(handle, sent.data(), 64));
    // Only byte 0 is set, to the report ID; the rest starts at zero and must be filled by the get.
    std::array<uint8_t, 64> answer{KnownDevice::kReportId};
    ASSERT_TRUE(hid().GetFeature(handle, answer.data(), 64));
    EXPECT_EQ(PayloadOf(answer), payload) << "the echo of all 63 payload bytes";

    // Under another ID the device neither takes the report nor gives the answer.
    std::array<uint8_t, 64> other{0x11, 'X'};
    (void)hid().SetFeature(handle, other.data(), 64);
    answer = {KnownDevice::kReportId};
    ASSERT_TRUE(hid().GetFeature(handle, answer.data(), 64));
    // The known ID still returns the first payload, so the set under 0x11 did not replace it.
    EXPECT_EQ(PayloadOf(answer), payload);
    answer = {0x11};
    // A get under 0x11 may fail. If it succeeds, it must not hand back the known ID's payload.
    if (hid().GetFeature(handle, answer.data(), 64)) { EXPECT_NE(PayloadOf(answer), payload); }

    struct Case {
        const char* what;
        bool send;
        uint32_t length;
    } cases[] = {{"set of 63", true, 63}, {"get of 63", false, 63}, {"set of 65", true, 65}, {"get of 65", false, 65}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<uint8_t, 65> report{KnownDevice::kReportId};
        const bool ok = c.send ? hid().SetFeature(handle, report.data(), c.length)
                               : hid().GetFeature(handle, report.data(), c.length);
        EXPECT_FALSE(ok);
        // Any nonzero error is accepted here, because no particular code is part of the contract.
        EXPECT_NE(hid().GetLastError(), 0u);
    }
    hid().CloseDevice(handle);
}

// The callers pass the empty slot (handle 0) on; a closed handle, where the
// host allows it, fails the same way. The trace shows the number.
TEST_P(DeviceServicesContract, BadHandlesFailWith6AndOpenNothing) {
    // Handle 0 is always tested. A closed handle is added only where such handles may be passed
    // again and a device can be placed.
    std::vector<std::pair<const char*, DeviceHandle>> handles{{"no handle", 0}};
    if (host_->ClosedHandlesAreInert() && host_->PlaceKnownDevice()) {
        const DeviceHandle closed = OpenKnownInterface(hid());
        ASSERT_NE(closed, 0u);
        hid().CloseDevice(closed);
        handles.push_back({"closed handle", closed});
    }
    for (const auto& [what, handle] : handles) {
        SCOPED_TRACE(what);
        std::array<uint8_t, 64> report{KnownDevice::kReportId};
        EXPECT_FALSE(hid().SetFeature(handle, report.data(), 64));
        EXPECT_EQ(hid().GetLastError(), kErrorInvalidHandle);
        EXPECT_FALSE(hid().GetFeature(handle, report.data(), 64));
        EXPECT_EQ(hid().GetLastError(), kErrorInvalidHandle);
        PreparsedData data = 0;
        EXPECT_FALSE(hid().GetPreparsedData(handle, data));
        HidAttributes attributes;
        EXPECT_FALSE(hid().GetAttributes(handle, attributes));
        // CloseDevice is also called on each bad handle; nothing about its outcome is checked.
        hid().CloseDevice(handle);
    }
    // Two paths that name no device, one in each path style, must both fail to open with handle 0.
    EXPECT_EQ(hid().OpenDevice("/no/such/device#col01"), 0u);
    EXPECT_EQ(hid().OpenDevice("\\\\?\\hid#no_such_device#0#{4d1e55b2-f16f-11cf-88cb-001111000030}"), 0u);
}

// Each member: 122 with the size first (or 13: no IDs), a buffer one byte
// short refused without a write past it, then a list of zero-terminated
// entries ended by an empty one inside the size.
TEST_P(DeviceServicesContract, HardwareIdsAreReadInTwoStepsAsAListEndedByAnEmptyEntry) {
    // Whether a device was placed decides, at the end, if the known list must have been seen.
    const bool placed = host_->PlaceKnownDevice();
    const DeviceInfoSet set = tree().GetDeviceSet();
    ASSERT_NE(set, kInvalidInfoSet);
    DeviceInfoData member;
    bool knownListed = false;
    uint32_t index = 0;
    for (; index < kMostMembers && tree().EnumDevice(set, index, member); ++index) {
        SCOPED_TRACE(index);
        uint32_t required = 0;
        // With no buffer, every member's sizing call must fail. The error then says whether the
        // member has IDs.
        ASSERT_FALSE(tree().GetHardwareIds(set, member, nullptr, 0, required));
        const uint32_t error = tree().GetLastError();
        // A member without IDs reports kErrorInvalidData and is skipped, as HardwareIdLists gives
        // it no list.
        if (error == kErrorInvalidData) continue;
        ASSERT_EQ(error, kErrorInsufficientBuffer);
        ASSERT_GT(required, 1u);

        // Zero fill here, so a refused call that writes nothing leaves only zeros in the usable
        // part.
        GuardedBuffer tooShort(required - 1, 0);
        uint32_t again = 0;
        EXPECT_FALSE(tree().GetHardwareIds(set, member, tooShort.bytes.data(), tooShort.size, again));
        EXPECT_EQ(tree().GetLastError(), kErrorInsufficientBuffer);
        EXPECT_TRUE(tooShort.GuardIntact());

        GuardedBuffer fits(required, 0);
        ASSERT_TRUE(tree().GetHardwareIds(set, member, fits.bytes.data(), fits.size, again));
        EXPECT_TRUE(fits.GuardIntact());
        // Exactly size bytes are copied, so Entries never reads into the guard bytes.
        const std::vector<uint8_t> list(fits.bytes.begin(), fits.bytes.begin() + fits.size);
        const std::vector<std::string> entries = Entries(list);
        EXPECT_FALSE(entries.empty());
        size_t used = 0;
        for (const std::string& entry : entries) used += entry.size() + 1;
        // used counts each entry plus its terminator, so it must be less than the size to leave
        // room for the empty ending entry. For "A\0\0" with size 3, used is 2.
        EXPECT_LT(used, list.size()) << "no empty entry inside the size";
        if (entries == KnownDevice::HardwareIds()) knownListed = true;
    }
    tree().DestroyDeviceSet(set);
    // The walk must have ended through EnumDevice failing, not by reaching the kMostMembers limit.
    EXPECT_LT(index, kMostMembers);
    if (placed) { EXPECT_TRUE(knownListed); }
}

// Connect, locate the root, re-enumerate with retry installation, disconnect:
// each 0. A removed node is gone from the next set and back after the rescan.
TEST_P(DeviceServicesContract, RemovedNodeIsGoneUntilTheRescan) {
    // The removal half runs only where a device was placed; the rescan calls run on every host.
    const bool placed = host_->PlaceKnownDevice();
    if (placed) {
        const DeviceInfoSet set = tree().GetDeviceSet();
        ASSERT_NE(set, kInvalidInfoSet);
        DeviceInfoData member;
        bool removed = false;
        // Each member's IDs are read in one call into a 4096-byte buffer. The walk stops after the
        // first successful RemoveDevice.
        for (uint32_t index = 0; !removed && tree().EnumDevice(set, index, member); ++index) {
            std::vector<uint8_t> list(4096, 0);
            uint32_t required = 0;
            if (tree().GetHardwareIds(set, member, list.data(), 4096, required) &&
                Entries(list) == KnownDevice::HardwareIds())
                removed = tree().RemoveDevice(set, member);
        }
        tree().DestroyDeviceSet(set);
        ASSERT_TRUE(removed);
        host_->Settle();
        // After Settle, no member of a fresh set may carry the known list.
        EXPECT_FALSE(ListsKnownDevice(tree()));
    }

    CmMachine machine = 0;
    const uint32_t connected = tree().CmConnectMachine(machine);
    // The connect result is checked against RescanRefused before it is asserted, so a host that
    // refuses the rescan skips instead of failing.
    if (host_->RescanRefused(connected)) GTEST_SKIP() << "the system refuses the rescan here";
    ASSERT_EQ(connected, kCrSuccess);
    DevInst root = 0;
    EXPECT_EQ(tree().CmLocateRootNode(root, machine), kCrSuccess);
    EXPECT_EQ(tree().CmReenumerateDevNode(root, kCmReenumerateRetryInstallation, machine), kCrSuccess);
    EXPECT_EQ(tree().CmDisconnectMachine(machine), kCrSuccess);
    host_->Settle();
    // After the rescan and Settle, the removed device must be listed again.
    if (placed) { EXPECT_TRUE(ListsKnownDevice(tree())); }
}

}  // namespace
}  // namespace nuv::testing
