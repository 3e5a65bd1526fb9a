// The ioctl answers of the emulated machine: hidraw's feature reports, and
// usbfs's control transfers (submitted, then reaped) with the interface
// claims and kernel-driver hand-overs around them.
#include <linux/hidraw.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <umockdev.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/linux/umockdev/umockdev_machine.h"
#include "wire/wire_format.h"

namespace nuv::testing {

namespace {

// Answers the ioctls the device code issues on the emulated machine's nodes, through umockdev's
// ioctl client API. AnswerHidraw serves feature-report get and set on hidraw nodes, giving ENODEV
// once the hub behind an open node has changed. AnswerUsbfs keeps one USB interface's state per
// hub in Shown (present, bound to its kernel driver, claimed through usbfs, detach count) and
// answers driver queries, disconnect, connect, claim and release. Submit checks a control URB and
// has Carry run it against the simulated hub at once, queuing the result per client in pending_.
// Reapable and Reap then hand results back oldest first.
constexpr size_t kSetupSize = 8;
constexpr size_t kReportSize = wire::kFeatureReportSize;
// Standard USB bmRequestType values: class request to the interface, class request from the
// interface, standard request from the interface.
constexpr uint8_t kClassToInterface = 0x21, kClassFromInterface = 0xA1, kStandardFromInterface = 0x81;
// HID class SET_REPORT and GET_REPORT, and the standard GET_DESCRIPTOR request.
constexpr uint8_t kSetReport = 0x09, kGetReport = 0x01, kGetDescriptor = 0x06;

// Maps the first sizeof(T) bytes the ioctl argument points to; null when that fails, with data
// left for the caller to unreference.
template <typename T>
T* Resolve(UMockdevIoctlData* argument, UMockdevIoctlData*& data) {
    GError* error = nullptr;
    data = umockdev_ioctl_data_resolve(argument, 0, sizeof(T), &error);
    g_clear_error(&error);
    return data != nullptr ? reinterpret_cast<T*>(data->data) : nullptr;
}

void Complete(UMockdevIoctlClient* client, glong result, int error) {
    umockdev_ioctl_client_complete(client, result, error);
}

// Little-endian, as USB setup fields are: bytes {0x00, 0x22} give 0x2200.
uint16_t Word(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

}  // namespace

// hidraw's side: the feature reports carried to the hub's firmware. A node
// whose hub changed since it was first used answers ENODEV, as a hidraw node
// does once its device is gone; a hub that refuses a transfer stalls it (EPIPE).
bool UmockdevMachine::AnswerHidraw(UMockdevIoctlClient* client, const NodeOwner& owner) {
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* argument = umockdev_ioctl_client_get_arg(client);

    // The incarnation the first request on this open node found.
    constexpr const char* kOpened = "nuv-opened-incarnation";
    bool stale = false;
    if (owner.hub) {
        sim::SimDevice& device = hub_.device(owner.index);
        hub_.ModeOf(owner.index);
        const Shown& shown = shown_[static_cast<size_t>(owner.index)];
        // Zero when the hub is absent or shows no HID node, else incarnation plus one, so 0 never
        // stands for a present hub.
        const uintptr_t now = device.Visible() && shown.hidShown ? device.incarnation() + 1u : 0u;
        auto opened = reinterpret_cast<uintptr_t>(g_object_get_data(G_OBJECT(client), kOpened));
        // The first request on this client stores what it found; later requests compare with it.
        if (opened == 0) {
            opened = now;
            g_object_set_data(G_OBJECT(client), kOpened, reinterpret_cast<gpointer>(opened));
        }
        // E.g. opened at incarnation 3 stores 4; after a replug at incarnation 4, now is 5, so
        // every later request gets ENODEV.
        stale = now == 0 || now != opened;
    }
    if (stale) {
        Complete(client, -1, ENODEV);
        return true;
    }
    const unsigned number = _IOC_NR(request);
    // In hidraw's ioctl numbering, type 'H' number 0x06 sets a feature report and 0x07 gets one;
    // anything else is ENOTTY.
    const bool feature = _IOC_TYPE(request) == 'H' && (number == 0x06 || number == 0x07);
    if (!feature) {
        Complete(client, -1, ENOTTY);
        return true;
    }
    // The request encodes its buffer size, which must equal the report size exactly.
    const auto length = static_cast<size_t>(_IOC_SIZE(request));
    GError* error = nullptr;
    UMockdevIoctlData* data = umockdev_ioctl_data_resolve(argument, 0, length, &error);
    g_clear_error(&error);
    if (data == nullptr || length != kReportSize) {
        Complete(client, -1, data == nullptr ? EFAULT : EINVAL);
        return true;
    }
    if (!owner.hub) {
        Complete(client, -1, EPIPE);   // other devices know none of our reports
        return true;
    }
    std::array<uint8_t, wire::kFeatureReportSize> report{};
    std::memcpy(report.data(), data->data, report.size());
    const sim::Direction direction = number == 0x06 ? sim::Direction::Set : sim::Direction::Get;
    // Counted before the hub answers, so failed transfers count too.
    ++shown_[static_cast<size_t>(owner.index)].hidrawReports;
    const sim::TransferOutcome outcome = hub_.Carry(owner.index, report.data(), direction, hub_.clock().TickCount());
    if (!outcome.ok) {
        Complete(client, -1, EPIPE);
        return true;
    }
    // Only a get copies the hub's answer back into the caller's buffer.
    if (direction == sim::Direction::Get) std::memcpy(data->data, report.data(), report.size());
    // Success returns the report length, as a hidraw feature ioctl does.
    Complete(client, static_cast<glong>(length), 0);
    return true;
}

// usbfs's side, as the kernel treats one USB interface: a kernel driver
// holds it until the program disconnects it; a claim needs it free; a
// control transfer to the interface while the driver holds it is refused.
bool UmockdevMachine::AnswerUsbfs(UMockdevIoctlClient* client, Shown& hub, int index) {
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* argument = umockdev_ioctl_client_get_arg(client);
    UMockdevIoctlData* data = nullptr;
    switch (request) {
    case USBDEVFS_GET_CAPABILITIES:
        if (auto* capabilities = Resolve<uint32_t>(argument, data))
            *capabilities = USBDEVFS_CAP_NO_PACKET_SIZE_LIM | USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
        Complete(client, data != nullptr ? 0 : -1, data != nullptr ? 0 : EFAULT);
        break;
    case USBDEVFS_GETDRIVER: {
        auto* driver = Resolve<usbdevfs_getdriver>(argument, data);
        // No interface gives no driver; otherwise a usbfs claim wins over the kernel driver, and
        // an unbound, unclaimed interface has none (ENODATA).
        const char* name = !hub.interface ? nullptr : hub.claimed ? "usbfs" : hub.bound ? "usbhid" : nullptr;
        if (driver == nullptr || driver->interface != 0 || name == nullptr) {
            Complete(client, -1, driver == nullptr ? EFAULT : ENODATA);
            break;
        }
        std::strncpy(driver->driver, name, sizeof driver->driver);
        Complete(client, 0, 0);
        break;
    }
    case USBDEVFS_IOCTL: {
        auto* command = Resolve<usbdevfs_ioctl>(argument, data);
        if (command == nullptr || command->ifno != 0 || !hub.interface) {
            Complete(client, -1, command == nullptr ? EFAULT : EINVAL);
        } else if (command->ioctl_code == USBDEVFS_DISCONNECT) {
            // Disconnect needs the kernel driver bound and the interface unclaimed; a hub marked
            // to keep its driver refuses with EPERM.
            if (!hub.bound || hub.claimed) {
                Complete(client, -1, ENODATA);
            } else if (driverKeeps_.count(index)) {
                Complete(client, -1, EPERM);
            } else {
                hub.bound = false;
                // Each successful disconnect counts as one detach, which the tests read back.
                ++hub.detaches;
                Complete(client, 0, 0);
            }
        } else if (command->ioctl_code == USBDEVFS_CONNECT) {
            // Reconnecting the driver is refused while usbfs holds the claim.
            if (hub.claimed) {
                Complete(client, -1, EBUSY);
            } else {
                const bool attached = !hub.bound;
                hub.bound = true;
                // Returns 1 only when the driver was actually attached, 0 when it was already
                // bound.
                Complete(client, attached ? 1 : 0, 0);
            }
        } else {
            Complete(client, -1, ENOTTY);
        }
        break;
    }
    case USBDEVFS_CLAIMINTERFACE:
    case USBDEVFS_RELEASEINTERFACE: {
        const bool claim = request == USBDEVFS_CLAIMINTERFACE;
        auto* number = Resolve<unsigned>(argument, data);
        if (number == nullptr || *number != 0 || !hub.interface) {
            Complete(client, -1, number == nullptr ? EFAULT : EINVAL);
        } else if (claim && hub.bound) {
            Complete(client, -1, EBUSY);
        } else {
            hub.claimed = claim;
            Complete(client, 0, 0);
        }
        break;
    }
    case USBDEVFS_SUBMITURB:
        Submit(client, hub, index);
        break;
    case USBDEVFS_DISCARDURB:
        // Nothing is ever in flight to discard.
        Complete(client, -1, EINVAL);   // every transfer is done as it is submitted
        break;
    default:
        Complete(client, -1, ENOTTY);
    }
    // One Resolve at most per request, so one reference to drop.
    if (data != nullptr) umockdev_ioctl_data_unref(data);
    return true;
}

void UmockdevMachine::Submit(UMockdevIoctlClient* client, Shown& hub, int index) {
    GError* error = nullptr;
    UMockdevIoctlData* urbData =
        umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(usbdevfs_urb), &error);
    g_clear_error(&error);
    auto* urb = urbData != nullptr ? reinterpret_cast<usbdevfs_urb*>(urbData->data) : nullptr;
    // Only control transfers with room for the 8 setup bytes are accepted.
    if (urb == nullptr || urb->type != USBDEVFS_URB_TYPE_CONTROL || urb->buffer_length < static_cast<int>(kSetupSize)) {
        if (urbData != nullptr) umockdev_ioctl_data_unref(urbData);
        Complete(client, -1, urb == nullptr ? EFAULT : EINVAL);
        return;
    }
    // Follows the URB's buffer pointer into the caller's memory.
    UMockdevIoctlData* buffer = umockdev_ioctl_data_resolve(urbData, G_STRUCT_OFFSET(usbdevfs_urb, buffer),
                                                            static_cast<gsize>(urb->buffer_length), &error);
    g_clear_error(&error);
    if (buffer == nullptr) {
        umockdev_ioctl_data_unref(urbData);
        Complete(client, -1, EFAULT);
        return;
    }
    const uint8_t* setup = buffer->data;
    // A request to the interface claims it on the way, which its kernel driver does not allow.
    if ((setup[0] & 0x1F) == 0x01 && !hub.claimed && hub.bound) {
        umockdev_ioctl_data_unref(buffer);
        umockdev_ioctl_data_unref(urbData);
        Complete(client, -1, EBUSY);
        return;
    }
    Pending pending;
    // The pending entry keeps the URB reference until Reap.
    pending.urb = urbData;
    Carry(hub, index, setup, buffer->data + kSetupSize, pending);
    umockdev_ioctl_data_unref(buffer);
    pending_[client].push_back(std::move(pending));
    // The submission itself succeeds; the outcome is delivered at reap.
    Complete(client, 0, 0);
}

// The transfer as the hub answers it: SET_REPORT and GET_REPORT of a feature
// report in hidraw's layout (a report ID of 0 is not on the wire), and the
// interface's report descriptor; anything else stalls.
void UmockdevMachine::Carry(Shown& hub, int index, const uint8_t* setup, uint8_t* data, Pending& pending) {
    const uint8_t requestType = setup[0], request = setup[1];
    const uint16_t value = Word(setup + 2), length = Word(setup + 6);
    // Stalled unless a known request succeeds.
    pending.status = -EPIPE;
    // wValue 0x2200 asks for descriptor type 0x22, the report descriptor, index 0; the answer is
    // cut to wLength.
    if (requestType == kStandardFromInterface && request == kGetDescriptor && value == 0x2200) {
        pending.answer.assign(hub.descriptor.begin(),
                              hub.descriptor.begin() + std::min<size_t>(length, hub.descriptor.size()));
        pending.status = 0;
    }
    const bool set = requestType == kClassToInterface && request == kSetReport;
    const bool get = requestType == kClassFromInterface && request == kGetReport;
    // The high byte of wValue must be 3, the feature report type; other requests leave with the
    // descriptor answer or none.
    if ((!set && !get) || value >> 8 != 3) {
        pending.actualLength = static_cast<int>(pending.answer.size());
        return;
    }
    const uint8_t reportId = static_cast<uint8_t>(value & 0xFF);
    // E.g. report ID 0 with wLength 63: bytes go from position 1, 63 of them; ID 0x5A with 64:
    // from position 0, where the ID byte sent by the device code lands on report[0].
    const size_t offset = reportId == 0 ? 1 : 0;   // where the wire's bytes sit in the 64-byte report
    const size_t wire = std::min<size_t>(length, kReportSize - offset);
    std::array<uint8_t, kReportSize> report{};
    report[0] = reportId;
    if (set) std::memcpy(report.data() + offset, data, wire);
    // Counted before the hub answers, failures included.
    ++hub.usbfsReports;
    const sim::TransferOutcome outcome = hub_.Carry(index, report.data(), set ? sim::Direction::Set
                                                                              : sim::Direction::Get,
                                                    hub_.clock().TickCount());
    // A failed transfer keeps the -EPIPE stall.
    if (!outcome.ok) return;
    pending.status = 0;
    pending.actualLength = static_cast<int>(wire);
    // A get returns the same span of the report the wire length covers.
    if (get) pending.answer.assign(report.begin() + static_cast<std::ptrdiff_t>(offset),
                                   report.begin() + static_cast<std::ptrdiff_t>(offset + wire));
}

bool UmockdevMachine::Reapable(UMockdevIoctlClient* client) const {
    const auto queue = pending_.find(client);
    return queue != pending_.end() && !queue->second.empty();
}

// The oldest transfer of this open node, its answer written behind its setup bytes.
void UmockdevMachine::Reap(UMockdevIoctlClient* client) {
    auto queue = pending_.find(client);
    if (queue == pending_.end() || queue->second.empty()) {
        Complete(client, -1, EAGAIN);
        return;
    }
    Pending pending = std::move(queue->second.front());
    queue->second.pop_front();
    auto* urb = reinterpret_cast<usbdevfs_urb*>(pending.urb->data);
    urb->status = pending.status;
    // Failed transfers report no bytes.
    urb->actual_length = pending.status == 0 ? std::max(pending.actualLength,
                                                        static_cast<int>(pending.answer.size()))
                                             : 0;
    if (pending.status == 0 && !pending.answer.empty())
        std::memcpy(static_cast<uint8_t*>(urb->buffer) + kSetupSize, pending.answer.data(), pending.answer.size());
    GError* error = nullptr;
    UMockdevIoctlData* pointer =
        umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(void*), &error);
    g_clear_error(&error);
    if (pointer != nullptr) {
        umockdev_ioctl_data_set_ptr(pointer, 0, pending.urb);
        umockdev_ioctl_data_unref(pointer);
    }
    // Drops the reference Submit kept.
    umockdev_ioctl_data_unref(pending.urb);
    Complete(client, pointer != nullptr ? 0 : -1, pointer != nullptr ? 0 : EFAULT);
}

}  // namespace nuv::testing
