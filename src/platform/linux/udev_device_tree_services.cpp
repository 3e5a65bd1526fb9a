/*
 * Serves the SetupAPI-style device calls from libudev and sysfs. GetDeviceSet takes a snapshot of
 * the authorised USB devices with their hardware IDs under a new handle, and EnumDevice and
 * FindMember address its members by index. RemoveDevice and AuthorizeRemoved write the sysfs
 * `authorized` attribute. removed_ holds the devices this object switched off; each change to it
 * goes through Record into the switched-off file, before a device goes off and after devices come
 * back. Failures leave a Windows error number for GetLastError.
 */
#include "platform/linux/udev_device_tree_services.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/kept_sets.h"
#include "platform/posix/system_error_numbers.h"
#include "platform/linux/udev_handles.h"
#include "platform/linux/usb_hardware_ids.h"

namespace nuv {

namespace {

// The udev property (from the usb_id builtin), else the kernel's attribute.
std::optional<uint16_t> UsbNumber(udev_device* device, const char* property, const char* attribute) {
    // An absent or unparsable property falls back to the attribute.
    if (const std::optional<uint16_t> number = ParseHex16(UdevText(udev_device_get_property_value(device, property))))
        return number;
    return ParseHex16(UdevText(udev_device_get_sysattr_value(device, attribute)));
}

std::vector<std::string> HardwareIdsOf(udev_device* device) {
    const std::optional<uint16_t> vendor = UsbNumber(device, "ID_VENDOR_ID", "idVendor");
    const std::optional<uint16_t> product = UsbNumber(device, "ID_MODEL_ID", "idProduct");
    const std::optional<uint16_t> revision = UsbNumber(device, "ID_REVISION", "bcdDevice");
    // Without all three numbers the device gets no IDs, which GetHardwareIds reports as invalid
    // data.
    if (!vendor || !product || !revision) return {};
    return UsbHardwareIdList(*vendor, *product, *revision);
}

// A de-authorised device is no longer present in the Windows sense: its
// interfaces are gone until it is authorised again.
bool Deauthorized(udev_device* device) { return UdevText(udev_device_get_sysattr_value(device, "authorized")) == "0"; }

}  // namespace

UdevDeviceTreeServices::~UdevDeviceTreeServices() { AuthorizeRemoved(); }

bool UdevDeviceTreeServices::Fail(uint32_t error) {
    lastError_ = error;
    return false;
}

DeviceInfoSet UdevDeviceTreeServices::GetDeviceSet() {
    // Each call opens its own context, so a set is a snapshot that later plugging does not change.
    const UdevPtr<udev> context(udev_new());
    if (!context) {
        lastError_ = kErrorNotEnoughMemory;
        return kInvalidInfoSet;
    }
    const UdevPtr<udev_enumerate> enumerate(udev_enumerate_new(context.get()));
    if (!enumerate) {
        lastError_ = kErrorNotEnoughMemory;
        return kInvalidInfoSet;
    }
    udev_enumerate_add_match_subsystem(enumerate.get(), "usb");
    udev_enumerate_add_match_property(enumerate.get(), "DEVTYPE", "usb_device");
    if (const int result = udev_enumerate_scan_devices(enumerate.get()); result < 0) {
        lastError_ = WindowsErrorFromErrno(-result);
        return kInvalidInfoSet;
    }
    std::vector<Node> nodes;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
        const UdevPtr<udev_device> device(
            udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        if (!device || Deauthorized(device.get())) continue;
        nodes.push_back({UdevText(udev_device_get_syspath(device.get())), HardwareIdsOf(device.get())});
    }
    // Handles count up from 1 and are not reused after DestroyDeviceSet.
    const DeviceInfoSet set = nextSet_++;
    sets_[set] = std::move(nodes);
    return set;
}

bool UdevDeviceTreeServices::EnumDevice(DeviceInfoSet set, uint32_t memberIndex, DeviceInfoData& member) {
    if (const uint32_t error = MemberError(sets_, set, memberIndex)) return Fail(error);
    // reserved keeps the index that FindMember reads back.
    member.devInst = memberIndex + 1;
    member.reserved = memberIndex;
    return true;
}

const UdevDeviceTreeServices::Node* UdevDeviceTreeServices::FindMember(DeviceInfoSet set,
                                                                       const DeviceInfoData& member) {
    const auto it = sets_.find(set);
    // A destroyed set, or an index beyond its set, is an invalid parameter.
    if (it == sets_.end() || member.reserved >= it->second.size()) {
        lastError_ = kErrorInvalidParameter;
        return nullptr;
    }
    return &it->second[member.reserved];
}

bool UdevDeviceTreeServices::GetHardwareIds(DeviceInfoSet set, const DeviceInfoData& member, uint8_t* buffer,
                                            uint32_t bufferSize, uint32_t& requiredSize) {
    const Node* node = FindMember(set, member);
    if (node == nullptr) return false;
    if (node->ids.empty()) return Fail(kErrorInvalidData);
    const std::vector<uint8_t> bytes = MultiString(node->ids);
    const uint32_t error = CopyWhole(bytes.data(), bytes.size(), buffer, bufferSize, requiredSize);
    // Succeeds only when CopyWhole reports no error; otherwise that error becomes the last one.
    return error == 0 || Fail(error);
}

bool UdevDeviceTreeServices::WriteAuthorized(const std::string& syspath, bool authorized, int& error) {
    const std::string file = syspath + "/authorized";
    error = 0;
    const int fd = open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
    } else {
        const char value = authorized ? '1' : '0';
        // The kernel (un)configures the device inside this write.
        if (write(fd, &value, 1) != 1) error = errno != 0 ? errno : EIO;
        close(fd);
    }
    if (error == 0) return true;
    // Refusals of permission are also passed to refusals_ with the file and the operation.
    if (error == EACCES || error == EPERM) refusals_.Refused(file, "write");
    return Fail(WindowsErrorFromErrno(error));
}

// Listed first: a device switched off and not listed would stay off for
// good if the run were killed now.
bool UdevDeviceTreeServices::RemoveDevice(DeviceInfoSet set, const DeviceInfoData& member) {
    const Node* node = FindMember(set, member);
    if (node == nullptr) return false;
    // A device already listed, removed earlier and not yet back, is not listed twice.
    const bool listed = std::find(removed_.begin(), removed_.end(), node->syspath) != removed_.end();
    std::vector<std::string> off = removed_;
    if (!listed) off.push_back(node->syspath);
    // When the list cannot be written, the device is left on and access is denied.
    if (!Record(off)) return Fail(kErrorAccessDenied);
    int error = 0;
    const bool removed = WriteAuthorized(node->syspath, false, error);
    if (removed) removed_ = std::move(off);
    // A failed switch-off puts the record back to the previous list; a device that was already
    // listed stays listed.
    if (!removed && !listed) Record(removed_);
    return removed;
}

bool UdevDeviceTreeServices::Record(const std::vector<std::string>& syspaths) {
    std::string reason;
    if (record_.Save(syspaths, reason)) return true;
    const std::string file = record_.file().empty() ? "the list of switched-off devices" : record_.file();
    if (say_) say_("Cannot write " + file + " - " + reason + "; no device is switched off without it.\n");
    return false;
}

void UdevDeviceTreeServices::AuthorizeLeftByEarlierRun() {
    for (const std::string& syspath : record_.Load()) {
        // Paths already in removed_ are skipped, so each device is switched on once.
        if (std::find(removed_.begin(), removed_.end(), syspath) != removed_.end()) continue;
        removed_.push_back(syspath);
        if (say_) say_("Switching on again the USB device " + syspath + ", which an earlier run left off.\n");
    }
    AuthorizeRemoved();
}

void UdevDeviceTreeServices::DestroyDeviceSet(DeviceInfoSet set) { sets_.erase(set); }

bool UdevDeviceTreeServices::AuthorizeRemoved() {
    // Nothing switched off: the record, which may be an earlier run's, is not this run's to change.
    if (removed_.empty()) return true;
    bool all = true;
    std::vector<std::string> left;
    for (const std::string& syspath : removed_) {
        int error = 0;
        if (WriteAuthorized(syspath, true, error) || error == ENOENT) continue;   // ENOENT: unplugged meanwhile
        all = false;
        left.push_back(syspath);
    }
    // Only the devices that could not be switched on stay in removed_; Record writes that list,
    // and an empty one removes the file.
    removed_ = std::move(left);
    Record(removed_);
    return all;
}

// The whole tree is the machine's own; there is nothing to connect to.
uint32_t UdevDeviceTreeServices::CmConnectMachine(CmMachine& machine) {
    // Any handle works; these calls never read the machine value back.
    machine = 1;
    return kCrSuccess;
}

uint32_t UdevDeviceTreeServices::CmLocateRootNode(DevInst& root, CmMachine) {
    root = 0;
    return kCrSuccess;
}

// The kernel finds new devices by itself; what a rescan has to bring back
// are the devices this program removed.
uint32_t UdevDeviceTreeServices::CmReenumerateDevNode(DevInst, uint32_t, CmMachine) {
    if (AuthorizeRemoved()) return kCrSuccess;
    // lastError_ holds the error of the last device that failed, set by WriteAuthorized.
    return lastError_ == kErrorAccessDenied ? kCrAccessDenied : kCrFailure;
}

uint32_t UdevDeviceTreeServices::CmDisconnectMachine(CmMachine) { return kCrSuccess; }

}  // namespace nuv
