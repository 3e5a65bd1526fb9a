/*
 * Implements the Windows-style HID calls over the interface listing. Interface sets, handles and
 * preparsed data are numbered from one shared counter and kept in maps; each call looks its number
 * up and records a Windows error when it fails. OpenDevice lists the interfaces again, finds the
 * path, and opens the node through hidraw or a libusb link. A refused vendor-defined node is tried
 * again while udev may still be changing it. Feature reports are exactly 64 bytes and go through
 * the hidraw ioctls or the link, which takes the interface from its driver at the first report.
 * Report descriptors read from USB devices are cached by place, and each listing prunes the cache
 * to the places still present.
 */
#include "platform/linux/linux_hid_services.h"

#include <libusb.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "platform/kept_sets.h"
#include "platform/linux/hidraw_node.h"
#include "platform/linux/libusb_error_numbers.h"
#include "platform/posix/system_error_numbers.h"

namespace nuv {

namespace {

// Every feature report must be exactly this long; any other length fails as an invalid parameter
// before the device is touched.
constexpr uint32_t kFeatureReportLength = 64;
// More steps than the grace has can only mean a clock that stands still.
constexpr int kMostReachSteps = static_cast<int>(UdevArrivals::kGraceMs / UdevArrivals::kStepMs) + 2;

// What udev changes when it applies the rules to a node: its owner, group,
// mode and access list (the change time), or the node itself.
struct NodeState {
    // The inode changes when the node is removed and created again, not only when its attributes
    // change.
    ino_t inode = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    int64_t changedSec = 0, changedNsec = 0;
    // Reach treats a difference in any member as news about the node.
    bool operator==(const NodeState&) const = default;
};

NodeState NodeStateOf(const std::string& node) {
    struct stat info {};
    // A node stat cannot reach gives the default state, so a node appearing or vanishing between
    // two snapshots also compares as a change.
    if (stat(node.c_str(), &info) != 0) return {};
    return {info.st_ino, info.st_mode, info.st_uid, info.st_gid, info.st_ctim.tv_sec, info.st_ctim.tv_nsec};
}

uint32_t PlaceKey(const UsbInterfacePlace& place) {
    // Packs bus, address and interface number into eight bits each: bus 1, address 5, interface 0
    // gives 0x010500.
    return static_cast<uint32_t>(place.bus) << 16 | static_cast<uint32_t>(place.address) << 8 | place.interfaceNumber;
}

// Only these two errnos mean the system denied access, as distinct from a missing or failing node.
bool RefusedErrno(int error) { return error == EACCES || error == EPERM; }

}  // namespace

// CloseHidrawNode ignores -1, so an interface on the usbfs route, or one that has been moved from,
// closes nothing here.
LinuxHidServices::OpenInterface::~OpenInterface() { CloseHidrawNode(fd); }

LinuxHidServices::OpenInterface::OpenInterface(OpenInterface&& other) noexcept
    : interface(std::move(other.interface)), fd(other.fd), usb(std::move(other.usb)) {
    // The moved-from object must not close the descriptor it handed over; handles_.emplace moves
    // interfaces in this way.
    other.fd = -1;
}

// Returns false so callers can write "ok || Fail(error)" and keep the error in one expression.
bool LinuxHidServices::Fail(uint32_t error) {
    lastError_ = error;
    return false;
}

std::vector<uint8_t> LinuxHidServices::DescriptorFromDevice(const UsbInterfacePlace& place) {
    // A descriptor read earlier for this place is reused instead of opening the device again.
    const auto known = deviceDescriptors_.find(PlaceKey(place));
    if (known != deviceDescriptors_.end()) return known->second;
    int error = 0;
    const std::unique_ptr<UsbHidLink> link = UsbHidLink::Open(place, error);
    // A failed open gives an empty descriptor, which is the reader's way of saying it cannot read
    // one.
    if (!link) return {};
    std::vector<uint8_t> descriptor = link->ReadReportDescriptor();
    // Only a non-empty read is cached, so a failed read is tried again at the next listing.
    if (!descriptor.empty()) deviceDescriptors_[PlaceKey(place)] = descriptor;
    return descriptor;
}

std::vector<HidInterface> LinuxHidServices::Present() {
    std::vector<HidInterface> present =
        ListHidInterfaces([this](const UsbInterfacePlace& place) { return DescriptorFromDevice(place); });
    std::set<uint32_t> places;
    for (const HidInterface& interface : present) {
        // Every listing passes each present node and its sysfs device to arrivals_, the same pair
        // that Reach later waits on.
        arrivals_.Listed(interface.node, interface.nodeSyspath);
        if (interface.route == HidRoute::Usbfs) places.insert(PlaceKey(interface.usb));
    }
    // A place that is gone may be another device's the next time.
    std::erase_if(deviceDescriptors_, [&](const auto& known) { return !places.count(known.first); });
    return present;
}

DeviceInfoSet LinuxHidServices::GetInterfaceSet() {
    // A set is a snapshot of the listing taken at this call; later arrivals and removals do not
    // change it.
    const DeviceInfoSet set = nextId_++;
    sets_[set] = Present();
    return set;
}

bool LinuxHidServices::EnumInterface(DeviceInfoSet set, uint32_t memberIndex) {
    const uint32_t error = MemberError(sets_, set, memberIndex);
    return error == 0 || Fail(error);
}

bool LinuxHidServices::GetInterfaceDetail(DeviceInfoSet set, uint32_t memberIndex, char* pathBuffer,
                                          uint32_t bufferSize, uint32_t& requiredSize) {
    // Checked first, so sets_.at and the index below cannot go out of range.
    if (const uint32_t missing = MemberError(sets_, set, memberIndex)) return Fail(missing);
    const uint32_t error = CopyPath(sets_.at(set)[memberIndex].path, pathBuffer, bufferSize, requiredSize);
    return error == 0 || Fail(error);
}

// Destroying an unknown set does nothing and leaves lastError_ untouched.
void LinuxHidServices::DestroyInterfaceSet(DeviceInfoSet set) { sets_.erase(set); }

void LinuxHidServices::TellRefusal(const HidInterface& interface) {
    // A usbfs interface that a kernel driver holds is reported as unreachable with advice on udev
    // rules, not as a plain refusal.
    if (interface.route == HidRoute::Usbfs && !interface.heldBy.empty()) {
        refusals_.Unreachable(interface.node, interface.usb.interfaceNumber, interface.heldBy,
                              "read and write permission on " + interface.node + " is missing. " +
                                  AccessRefusals::RuleAdvice(),
                              interface.nodeSyspath);
        return;
    }
    // Hidraw nodes, and usbfs interfaces that no driver holds, are reported as refused nodes.
    refusals_.Refused(interface.node, "read and write", interface.nodeSyspath);
}

bool LinuxHidServices::TryOpen(OpenInterface& open, bool& refused) {
    const HidInterface& interface = open.interface;
    int error = 0;
    if (interface.route == HidRoute::Hidraw) {
        open.fd = OpenHidrawNode(interface.node, error);
        if (open.fd >= 0) return true;
        // Only EACCES or EPERM counts as a refusal that Reach may wait out.
        refused = RefusedErrno(error);
        // An errno of 0 is mapped as EIO, so a failed open never reports success.
        lastError_ = WindowsErrorFromErrno(error != 0 ? error : EIO);
        return false;
    }
    open.usb = UsbHidLink::Open(interface.usb, error);
    if (open.usb) return true;
    // Only libusb's access error counts as a refusal here; every other code fails at once in
    // Reach.
    refused = error == LIBUSB_ERROR_ACCESS;
    lastError_ = WindowsErrorFromLibusb(error);
    return false;
}

// A refused node that just appeared is opened again whenever udev announces
// it or its owner, mode or access list changes, and once more when it is no
// longer young; only then is the refusal told.
bool LinuxHidServices::Reach(OpenInterface& open) {
    const HidInterface& interface = open.interface;
    bool refused = false;
    if (TryOpen(open, refused)) return true;
    // Only the sensor hub's refusals are worth waiting for and telling.
    if (!refused || !interface.vendorDefined) return false;
    // Each pass takes a snapshot of the node, waits while it is young, and tries to open it again
    // only when something changed or the node has aged.
    for (int step = 0; step < kMostReachSteps; ++step) {
        const NodeState before = NodeStateOf(interface.node);
        const bool young = arrivals_.WaitWhileYoung(interface.node, interface.nodeSyspath);
        const bool news = arrivals_.TakeNews(interface.node) || NodeStateOf(interface.node) != before;
        // The node is still young and nothing has changed, so another open would meet the same
        // refusal; wait again instead.
        if (young && !news) continue;
        if (TryOpen(open, refused)) return true;
        // A failure that is no longer a refusal is returned at once with its own error, and no
        // message is printed.
        if (!refused) return false;
        // Once the node is no longer young, the try just made was the last one.
        if (!young) break;
    }
    // Reached after the final try, or after kMostReachSteps passes, and the refusal is told either
    // way.
    TellRefusal(interface);
    return false;
}

// The interface is looked up afresh, so the handle describes the collection
// that is there now, as a Windows handle would.
DeviceHandle LinuxHidServices::OpenDevice(const std::string& path) {
    // Listing again also refreshes arrivals_ and prunes the descriptor cache.
    const std::vector<HidInterface> present = Present();
    const auto wanted = std::find_if(present.begin(), present.end(),
                                     [&](const HidInterface& interface) { return interface.path == path; });
    if (wanted == present.end()) {
        // A path that is not present now fails as a missing file, even if an older set listed it.
        lastError_ = kErrorFileNotFound;
        return 0;
    }
    OpenInterface open(*wanted);
    // Reach has already set lastError_; handle 0 means that no device was opened.
    if (!Reach(open)) return 0;
    const DeviceHandle handle = nextId_++;
    // The descriptor or link moves into the map; the local copy then closes nothing when it goes
    // out of scope.
    handles_.emplace(handle, std::move(open));
    return handle;
}

void LinuxHidServices::CloseDevice(DeviceHandle handle) {
    // Erasing the entry closes the descriptor or destroys the link; an unknown handle sets the
    // invalid-handle error instead.
    if (handles_.erase(handle) == 0) lastError_ = kErrorInvalidHandle;
}

LinuxHidServices::OpenInterface* LinuxHidServices::FindOpen(DeviceHandle handle) {
    const auto it = handles_.find(handle);
    if (it == handles_.end()) {
        lastError_ = kErrorInvalidHandle;
        return nullptr;
    }
    return &it->second;
}

bool LinuxHidServices::GetPreparsedData(DeviceHandle handle, PreparsedData& data) {
    const OpenInterface* open = FindOpen(handle);
    if (open == nullptr) return false;
    // The preparsed data is a number for a copy of the caps, so it stays valid after its handle is
    // closed.
    data = nextId_++;
    preparsed_[data] = open->interface.caps;
    return true;
}

bool LinuxHidServices::GetCaps(PreparsedData data, HidCaps& caps) {
    const auto it = preparsed_.find(data);
    // A number that is unknown or already freed fails as an invalid parameter.
    if (it == preparsed_.end()) return Fail(kErrorInvalidParameter);
    caps = it->second;
    return true;
}

void LinuxHidServices::FreePreparsedData(PreparsedData data) { preparsed_.erase(data); }

bool LinuxHidServices::GetAttributes(DeviceHandle handle, HidAttributes& attributes) {
    const OpenInterface* open = FindOpen(handle);
    if (open == nullptr) return false;
    attributes = open->interface.attributes;
    return true;
}

// The interface is taken from its kernel driver at its first report; while
// this link holds it sysfs shows no report descriptor, so the listing keeps
// the one read before.
bool LinuxHidServices::UsbTransfer(OpenInterface& open, bool send, uint8_t* report, uint32_t length) {
    const HidInterface& interface = open.interface;
    // The interface is taken from its driver only once; later reports reuse the hold until the
    // handle closes.
    if (!open.usb->held()) {
        if (const int held = open.usb->Hold(); held != 0) {
            // A device that went away is no driver's doing.
            if (interface.vendorDefined && held != LIBUSB_ERROR_NO_DEVICE)
                refusals_.Unreachable(interface.node, interface.usb.interfaceNumber,
                                      interface.heldBy.empty() ? "(none)" : interface.heldBy,
                                      std::string("the interface could not be taken from the driver (") +
                                          libusb_strerror(held) + ").",
                                      interface.nodeSyspath);
            return Fail(WindowsErrorFromLibusb(held));
        }
        // Stored under the same key that DescriptorFromDevice checks, so the next listing finds it
        // here instead of opening the device.
        if (interface.descriptor && !interface.descriptor->empty())
            deviceDescriptors_[PlaceKey(interface.usb)] = *interface.descriptor;
    }
    const int result = open.usb->Feature(send, report, length);
    return result == 0 || Fail(WindowsErrorFromLibusb(result));
}

bool LinuxHidServices::Transfer(DeviceHandle handle, bool send, uint8_t* report, uint32_t length) {
    OpenInterface* open = FindOpen(handle);
    if (open == nullptr) return false;
    // Checked after the handle lookup, so an unknown handle reports invalid-handle first.
    if (report == nullptr || length != kFeatureReportLength) return Fail(kErrorInvalidParameter);
    // A link means the usbfs route; otherwise fd holds the hidraw descriptor.
    if (open->usb) return UsbTransfer(*open, send, report, length);
    int error = 0;
    return HidrawFeature(open->fd, send, report, length, error) ||
           Fail(WindowsErrorFromErrno(error != 0 ? error : EIO));
}

bool LinuxHidServices::SetFeature(DeviceHandle handle, const uint8_t* report, uint32_t length) {
    // Bad arguments are passed on with a null report, so the handle check and the error are the
    // same as for GetFeature.
    if (report == nullptr || length != kFeatureReportLength) return Transfer(handle, true, nullptr, length);
    uint8_t copy[kFeatureReportLength];
    // Transfer takes a writable buffer, so the const report is copied first; its length has just
    // been checked to be 64.
    std::memcpy(copy, report, sizeof copy);
    return Transfer(handle, true, copy, length);
}

bool LinuxHidServices::GetFeature(DeviceHandle handle, uint8_t* report, uint32_t length) {
    // The fetched report is written straight into the caller's buffer.
    return Transfer(handle, false, report, length);
}

}  // namespace nuv
