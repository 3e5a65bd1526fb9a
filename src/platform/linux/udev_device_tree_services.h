// The device-tree services on Linux: the present USB devices from libudev,
// with hardware IDs in the Windows form built from their udev properties.
// Removing a node de-authorises the USB device through its sysfs attribute
// `authorized`, so the kernel lets go of its interfaces; the rescan
// authorises the devices removed that way again, and the kernel enumerates
// them anew. The devices switched off are listed in a record before they are
// (platform/linux/switched_off_record.h), so that a run that is killed in
// between leaves them to the next one. Results and failure numbers are those
// of SetupAPI and the Configuration Manager.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/device_tree_services.h"
#include "platform/linux/access_refusals.h"
#include "platform/linux/switched_off_record.h"

namespace nuv {

// Results of the Configuration Manager besides success.
constexpr uint32_t kCrFailure = 0x13;
constexpr uint32_t kCrAccessDenied = 0x33;

class UdevDeviceTreeServices : public DeviceTreeServices {
public:
    using Writer = std::function<void(const std::string& line)>;
    // record: where the devices switched off are listed; say: standard error.
    UdevDeviceTreeServices(AccessRefusals& refusals, SwitchedOffRecord record, Writer say)
        : refusals_(refusals), record_(std::move(record)), say_(std::move(say)) {}
    // Devices this program de-authorised and no rescan brought back are
    // authorised again: a run that ends between removal and rescan must not
    // leave the sensor hub switched off.
    ~UdevDeviceTreeServices() override;

    // Authorises the devices that the record lists, left switched off by an
    // earlier run that was killed, and says so. Only while no other run can
    // be switching devices off (the update lock is held).
    void AuthorizeLeftByEarlierRun();
    UdevDeviceTreeServices(const UdevDeviceTreeServices&) = delete;
    UdevDeviceTreeServices& operator=(const UdevDeviceTreeServices&) = delete;

    uint32_t GetLastError() override { return lastError_; }
    DeviceInfoSet GetDeviceSet() override;
    bool EnumDevice(DeviceInfoSet set, uint32_t memberIndex, DeviceInfoData& member) override;
    bool GetHardwareIds(DeviceInfoSet set, const DeviceInfoData& member, uint8_t* buffer, uint32_t bufferSize,
                        uint32_t& requiredSize) override;
    bool RemoveDevice(DeviceInfoSet set, const DeviceInfoData& member) override;
    void DestroyDeviceSet(DeviceInfoSet set) override;
    uint32_t CmConnectMachine(CmMachine& machine) override;
    uint32_t CmLocateRootNode(DevInst& root, CmMachine machine) override;
    uint32_t CmReenumerateDevNode(DevInst node, uint32_t flags, CmMachine machine) override;
    uint32_t CmDisconnectMachine(CmMachine machine) override;

    // The sysfs paths of the devices de-authorised and not yet authorised again.
    const std::vector<std::string>& removed() const { return removed_; }
    // Authorises every device removed before; false when one could not be.
    // The record keeps those that stay off.
    bool AuthorizeRemoved();

private:
    struct Node {
        std::string syspath;
        std::vector<std::string> ids;   // empty: no hardware IDs
    };

    bool Fail(uint32_t error);
    const Node* FindMember(DeviceInfoSet set, const DeviceInfoData& member);
    // Writes "0" or "1" to the device's `authorized`; on failure sets the last error.
    bool WriteAuthorized(const std::string& syspath, bool authorized, int& error);
    // Lists these devices as switched off; false, said once, when that cannot be done.
    bool Record(const std::vector<std::string>& syspaths);

    AccessRefusals& refusals_;
    SwitchedOffRecord record_;
    Writer say_;
    std::map<DeviceInfoSet, std::vector<Node>> sets_;
    std::vector<std::string> removed_;
    uintptr_t nextSet_ = 1;
    uint32_t lastError_ = 0;
};

}  // namespace nuv
