/*
 * Offers the Windows-style HID services on top of hidapi's hidraw backend. An interface set is a
 * snapshot of hidapi's enumeration, with one synthetic path per top-level collection. Opening
 * looks the path up again and opens its hidraw node, and the returned handle keeps the interface's
 * capabilities and attributes. Sets, handles and preparsed data are map keys drawn from one
 * counter, nextId_. Failures are recorded as Windows error numbers for GetLastError.
 */
#include "platform/posix/hidraw_hid_services.h"

#include <hidapi.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/hidraw_interface_path.h"
#include "platform/posix/system_error_numbers.h"

namespace nuv {

namespace {

// Every feature report passed in must be exactly 64 bytes. CheckReport refuses any other length.
constexpr uint32_t kFeatureReportLength = 64;

// Usage pages 0xFF00 to 0xFFFF are vendor-defined: only such an interface can
// be the sensor hub, so only its refusal is worth the operator's attention.
bool VendorDefined(const HidCaps& caps) { return caps.usagePage >= 0xFF00; }

}  // namespace

// hid_init is paired with the hid_exit in the destructor, which runs after every handle still open
// has been closed.
HidrawHidServices::HidrawHidServices(AccessRefusals& refusals) : refusals_(refusals) { hid_init(); }

HidrawHidServices::~HidrawHidServices() {
    for (auto& [handle, open] : handles_) hid_close(open.device);
    hid_exit();
}

bool HidrawHidServices::Fail(uint32_t error) {
    lastError_ = error;
    return false;
}

// hidapi lists one entry per top-level collection, the collections of a node
// one after another.
std::vector<HidrawHidServices::Interface> HidrawHidServices::PresentInterfaces() {
    std::vector<Interface> interfaces;
    // Vendor and product 0 ask hidapi for every HID device present.
    hid_device_info* list = hid_enumerate(0, 0);
    for (const hid_device_info* entry = list; entry != nullptr; entry = entry->next) {
        Interface interface;
        interface.node = entry->path != nullptr ? entry->path : "";
        interface.caps = {entry->usage_page, entry->usage};
        interface.attributes = {entry->vendor_id, entry->product_id, entry->release_number};
        interfaces.push_back(std::move(interface));
    }
    hid_free_enumeration(list);

    // The entries of one node are consecutive, and each gets its position and the count. For
    // example, a node with three collections yields paths for index 0, 1 and 2, each with a count
    // of 3.
    for (std::size_t first = 0; first < interfaces.size();) {
        std::size_t end = first;
        while (end < interfaces.size() && interfaces[end].node == interfaces[first].node) ++end;
        const int collections = static_cast<int>(end - first);
        for (std::size_t i = first; i < end; ++i)
            interfaces[i].path = HidrawInterfacePath(interfaces[i].node, static_cast<int>(i - first), collections);
        first = end;
    }
    return interfaces;
}

DeviceInfoSet HidrawHidServices::GetInterfaceSet() {
    const DeviceInfoSet set = nextId_++;
    // The set keeps the interfaces present at this moment. Later enumeration and detail calls read
    // this snapshot, not the devices.
    sets_[set] = PresentInterfaces();
    return set;
}

bool HidrawHidServices::EnumInterface(DeviceInfoSet set, uint32_t memberIndex) {
    const auto it = sets_.find(set);
    if (it == sets_.end()) return Fail(kErrorInvalidHandle);
    if (memberIndex >= it->second.size()) return Fail(kErrorNoMoreItems);
    return true;
}

bool HidrawHidServices::GetInterfaceDetail(DeviceInfoSet set, uint32_t memberIndex, char* pathBuffer,
                                           uint32_t bufferSize, uint32_t& requiredSize) {
    const auto it = sets_.find(set);
    if (it == sets_.end()) return Fail(kErrorInvalidHandle);
    if (memberIndex >= it->second.size()) return Fail(kErrorNoMoreItems);
    const std::string& path = it->second[memberIndex].path;
    // requiredSize is set before the buffer check. A first call with a null buffer therefore
    // learns the size: a 20-character path needs 21.
    requiredSize = static_cast<uint32_t>(path.size() + 1);
    if (pathBuffer == nullptr || bufferSize < requiredSize) return Fail(kErrorInsufficientBuffer);
    std::memcpy(pathBuffer, path.c_str(), path.size() + 1);
    return true;
}

void HidrawHidServices::DestroyInterfaceSet(DeviceInfoSet set) { sets_.erase(set); }

// The interface is looked up afresh, so the handle describes the collection
// that is there now, as a Windows handle would.
DeviceHandle HidrawHidServices::OpenDevice(const std::string& path) {
    const HidrawInterfaceRef ref = ParseHidrawInterfacePath(path);
    // The path must still be present now. A collection that has gone away gives kErrorFileNotFound
    // before any node is opened.
    const std::vector<Interface> present = PresentInterfaces();
    const Interface* wanted = nullptr;
    for (const Interface& interface : present)
        if (interface.path == path) wanted = &interface;
    if (wanted == nullptr) {
        lastError_ = kErrorFileNotFound;
        return 0;
    }
    // errno is cleared first, so any value left afterwards comes from hid_open_path. A failure
    // without one is reported as EIO.
    errno = 0;
    hid_device* device = hid_open_path(ref.node.c_str());
    if (device == nullptr) {
        const int error = errno;
        lastError_ = WindowsErrorFromErrno(error != 0 ? error : EIO);
        // Only vendor-defined collections are worth telling the operator about. A refused keyboard
        // or mouse node fails silently.
        if ((error == EACCES || error == EPERM) && VendorDefined(wanted->caps))
            refusals_.Refused(ref.node, "read and write");
        return 0;
    }
    const DeviceHandle handle = nextId_++;
    handles_[handle] = {device, *wanted};
    return handle;
}

void HidrawHidServices::CloseDevice(DeviceHandle handle) {
    const auto it = handles_.find(handle);
    if (it == handles_.end()) {
        lastError_ = kErrorInvalidHandle;
        return;
    }
    // The hidapi device is closed before its entry goes. An unknown handle only sets
    // kErrorInvalidHandle.
    hid_close(it->second.device);
    handles_.erase(it);
}

HidrawHidServices::OpenInterface* HidrawHidServices::FindOpen(DeviceHandle handle) {
    const auto it = handles_.find(handle);
    if (it == handles_.end()) {
        lastError_ = kErrorInvalidHandle;
        return nullptr;
    }
    return &it->second;
}

bool HidrawHidServices::GetPreparsedData(DeviceHandle handle, PreparsedData& data) {
    const OpenInterface* open = FindOpen(handle);
    if (open == nullptr) return false;
    // The capabilities captured when the device was opened are stored under a new id. GetCaps
    // returns them, and FreePreparsedData forgets them.
    data = nextId_++;
    preparsed_[data] = open->interface.caps;
    return true;
}

bool HidrawHidServices::GetCaps(PreparsedData data, HidCaps& caps) {
    const auto it = preparsed_.find(data);
    if (it == preparsed_.end()) return Fail(kErrorInvalidParameter);
    caps = it->second;
    return true;
}

void HidrawHidServices::FreePreparsedData(PreparsedData data) { preparsed_.erase(data); }

bool HidrawHidServices::GetAttributes(DeviceHandle handle, HidAttributes& attributes) {
    const OpenInterface* open = FindOpen(handle);
    if (open == nullptr) return false;
    attributes = open->interface.attributes;
    return true;
}

bool HidrawHidServices::CheckReport(DeviceHandle handle, const uint8_t* report, uint32_t length,
                                    OpenInterface*& open) {
    open = FindOpen(handle);
    if (open == nullptr) return false;
    // The handle is checked before the report, so an unknown handle reports kErrorInvalidHandle
    // even when the report is also bad.
    if (report == nullptr || length != kFeatureReportLength) return Fail(kErrorInvalidParameter);
    return true;
}

bool HidrawHidServices::SetFeature(DeviceHandle handle, const uint8_t* report, uint32_t length) {
    OpenInterface* open = nullptr;
    if (!CheckReport(handle, report, length, open)) return false;
    errno = 0;
    // hidapi takes byte 0 as the report ID. The 64-byte report goes over as it is.
    if (hid_send_feature_report(open->device, report, length) < 0)
        return Fail(WindowsErrorFromErrno(errno != 0 ? errno : EIO));
    return true;
}

bool HidrawHidServices::GetFeature(DeviceHandle handle, uint8_t* report, uint32_t length) {
    OpenInterface* open = nullptr;
    if (!CheckReport(handle, report, length, open)) return false;
    errno = 0;
    // hidapi's byte count is not checked beyond a negative result. A shorter answer still counts
    // as success.
    if (hid_get_feature_report(open->device, report, length) < 0)
        return Fail(WindowsErrorFromErrno(errno != 0 ? errno : EIO));
    return true;
}

}  // namespace nuv
