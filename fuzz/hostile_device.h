// HID and device-tree services behind which a hostile device answers: every
// transfer may fail, and every fetched report is the last request echoed
// with bytes changed, or raw bytes, as the fuzzer's input says. Interfaces,
// usage pairs, attributes and hardware-ID lists come from the input too.
// When the input runs out every transfer fails, so each run ends.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/device_services.h"
#include "protocol/family_traits.h"
#include "wire/wire_format.h"

namespace nuv::fuzz {

// Interface i has the path "hid#i", which OpenDevice turns into handle i+1; that handle also
// serves as its preparsed data, so handle h selects interfaces_[h-1] and 0 stands for a path that
// was not opened. SetFeature keeps the request that GetFeature later echoes.
class HostileHid : public HidServices {
public:
    // All interfaces draw their caps and attributes here, before any transfer consumes input.
    explicit HostileHid(FuzzedDataProvider& input) : input_(input) {
        const int count = input_.ConsumeIntegralInRange(1, 4);
        for (int i = 0; i < count; ++i) interfaces_.push_back(Interface());
    }

    uint32_t GetLastError() override { return lastError_; }
    DeviceInfoSet GetInterfaceSet() override { return 1; }
    bool EnumInterface(DeviceInfoSet, uint32_t index) override {
        // Fail returns false after setting the error, so the `||` reports "no more items" just
        // past the last interface.
        return index < interfaces_.size() || Fail(kErrorNoMoreItems);
    }
    // required is set before the buffer is checked, so a first call with a null buffer learns the
    // size; for index 3 the path "hid#3" needs 6 bytes, counting the terminator.
    bool GetInterfaceDetail(DeviceInfoSet, uint32_t index, char* buffer, uint32_t size, uint32_t& required) override {
        if (index >= interfaces_.size()) return Fail(kErrorNoMoreItems);
        const std::string path = "hid#" + std::to_string(index);
        required = static_cast<uint32_t>(path.size() + 1);
        if (buffer == nullptr || size < required) return Fail(kErrorInsufficientBuffer);
        std::memcpy(buffer, path.c_str(), path.size() + 1);
        return true;
    }
    void DestroyInterfaceSet(DeviceInfoSet) override {}
    DeviceHandle OpenDevice(const std::string& path) override {
        // For example, "hid#2" opens as handle 3, and any path without the prefix gives 0, which
        // Known rejects.
        return path.rfind("hid#", 0) == 0 ? std::stoul(path.substr(4)) + 1 : 0;
    }
    void CloseDevice(DeviceHandle) override {}
    bool GetPreparsedData(DeviceHandle handle, PreparsedData& data) override {
        data = handle;
        return Known(handle);
    }
    bool GetCaps(PreparsedData data, HidCaps& caps) override {
        if (!Known(data)) return false;
        // Known bounds data to 1..size, so data-1 names an existing entry.
        caps = interfaces_[data - 1].caps;
        return true;
    }
    void FreePreparsedData(PreparsedData) override {}
    bool GetAttributes(DeviceHandle handle, HidAttributes& attributes) override {
        if (!Known(handle)) return false;
        attributes = interfaces_[handle - 1].attributes;
        return true;
    }
    bool SetFeature(DeviceHandle, const uint8_t* report, uint32_t length) override {
        // The request is stored even if the transfer then fails, so the next GetFeature still
        // echoes it; a shorter request overwrites only its own length and leaves the older tail in
        // place.
        std::copy_n(report, std::min<uint32_t>(length, lastSent_.size()), lastSent_.begin());
        return Transfers() || Fail(kErrorGenFailure);
    }
    bool GetFeature(DeviceHandle, uint8_t* report, uint32_t length) override {
        // The pass-or-fail byte is consumed before the byte that picks the answer mode.
        if (!Transfers()) return Fail(kErrorGenFailure);
        std::array<uint8_t, wire::kFeatureReportSize> answer = lastSent_;
        if (input_.ConsumeBool()) {
            // ConsumeBytes may return fewer bytes near the end of the input; the rest of the
            // answer stays zero.
            const std::vector<uint8_t> raw = input_.ConsumeBytes<uint8_t>(answer.size());
            answer.fill(0);
            std::copy(raw.begin(), raw.end(), answer.begin());
        } else {
            // For example, changes=2 could set answer[0]=0x7F and answer[5]=0x00, leaving every
            // other byte as sent.
            for (int changes = input_.ConsumeIntegralInRange(0, 4); changes > 0; --changes)
                answer[input_.ConsumeIntegralInRange<size_t>(0, answer.size() - 1)] = input_.ConsumeIntegral<uint8_t>();
        }
        // A buffer shorter than a report receives only a prefix of the answer.
        std::copy_n(answer.begin(), std::min<uint32_t>(length, answer.size()), report);
        return true;
    }

private:
    // The error code GetLastError reports after a failed feature transfer.
    static constexpr uint32_t kErrorGenFailure = 31;

    struct Entry {
        HidCaps caps;
        HidAttributes attributes;
    };

    // Mostly the pairs the host looks for, so that the device is found.
    Entry Interface() {
        // Pools the application and flash usage pairs of every family in the table, so a pair
        // picked from it matches the usage pair of some family.
        std::vector<wire::UsagePair> pairs;
        for (const FamilyTraits& family : FamilyTable()) {
            pairs.insert(pairs.end(), family.application.usages.begin(), family.application.usages.end());
            pairs.insert(pairs.end(), family.flash.usages.begin(), family.flash.usages.end());
        }
        Entry entry;
        // One value in eight (0 out of 0..7) gives arbitrary caps instead of a known pair.
        if (input_.ConsumeIntegralInRange(0, 7) == 0) {
            entry.caps = {input_.ConsumeIntegral<uint16_t>(), input_.ConsumeIntegral<uint16_t>()};
        } else {
            const wire::UsagePair pair = pairs[input_.ConsumeIntegralInRange<size_t>(0, pairs.size() - 1)];
            entry.caps = {pair.usagePage, pair.usage};
        }
        entry.attributes = {input_.ConsumeIntegral<uint16_t>(), input_.ConsumeIntegral<uint16_t>(),
                            input_.ConsumeIntegral<uint16_t>()};
        return entry;
    }

    bool Known(uintptr_t handle) const { return handle >= 1 && handle <= interfaces_.size(); }
    // Whether a transfer goes through; none does once the input is used up.
    bool Transfers() { return input_.remaining_bytes() > 0 && input_.ConsumeIntegral<uint8_t>() >= 24; }
    bool Fail(uint32_t error) {
        lastError_ = error;
        return false;
    }

    FuzzedDataProvider& input_;
    std::vector<Entry> interfaces_;
    // Zero-initialised, so a GetFeature before any SetFeature echoes zeros, with any changes the
    // input makes.
    std::array<uint8_t, wire::kFeatureReportSize> lastSent_{};
    uint32_t lastError_ = 0;
};

// Device nodes whose hardware-ID lists are whatever the input holds, ended
// or not; the buffer contract itself (size asked, size given) is kept.
class HostileDeviceTree : public DeviceTreeServices {
public:
    // Each list has up to 200 bytes of any value, zero bytes included.
    explicit HostileDeviceTree(FuzzedDataProvider& input) : input_(input) {
        const int count = input_.ConsumeIntegralInRange(0, 3);
        for (int i = 0; i < count; ++i) lists_.push_back(input_.ConsumeRandomLengthString(200));
    }

    uint32_t GetLastError() override { return lastError_; }
    DeviceInfoSet GetDeviceSet() override { return 1; }
    bool EnumDevice(DeviceInfoSet, uint32_t index, DeviceInfoData& member) override {
        if (index >= lists_.size()) return Fail(kErrorNoMoreItems);
        // The index is stored in the member's reserved field, which GetHardwareIds reads back to
        // find the list.
        member = {index + 1, index};
        return true;
    }
    bool GetHardwareIds(DeviceInfoSet, const DeviceInfoData& member, uint8_t* buffer, uint32_t size,
                        uint32_t& required) override {
        if (member.reserved >= lists_.size()) return Fail(kErrorInvalidData);
        const std::string& list = lists_[member.reserved];
        // An empty list fails as invalid data instead of reporting a size of zero.
        if (list.empty()) return Fail(kErrorInvalidData);
        // The size is the list's bytes alone, with no terminator added; the list "A\0" needs 2.
        required = static_cast<uint32_t>(list.size());
        if (buffer == nullptr || size < required) return Fail(kErrorInsufficientBuffer);
        std::memcpy(buffer, list.data(), list.size());
        return true;
    }
    // Once the input is used up, ConsumeBool returns false, so every later removal fails.
    bool RemoveDevice(DeviceInfoSet, const DeviceInfoData&) override { return input_.ConsumeBool(); }
    void DestroyDeviceSet(DeviceInfoSet) override {}
    // The configuration-manager calls always succeed and hand back handle 1.
    uint32_t CmConnectMachine(CmMachine& machine) override {
        machine = 1;
        return kCrSuccess;
    }
    uint32_t CmLocateRootNode(DevInst& root, CmMachine) override {
        root = 1;
        return kCrSuccess;
    }
    uint32_t CmReenumerateDevNode(DevInst, uint32_t, CmMachine) override { return kCrSuccess; }
    uint32_t CmDisconnectMachine(CmMachine) override { return kCrSuccess; }

private:
    bool Fail(uint32_t error) {
        lastError_ = error;
        return false;
    }

    FuzzedDataProvider& input_;
    std::vector<std::string> lists_;
    uint32_t lastError_ = 0;
};

}  // namespace nuv::fuzz
