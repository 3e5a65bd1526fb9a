/*
 * Builds and answers for the simulated machine. Hubs, other HID interfaces and plain device nodes
 * are added once, and each query that reads hub state first brings every hub up to the clock's
 * current tick through UpdateAll, so mode changes that fell due are seen. VisibleEndpoints walks
 * order_ to list HID interfaces in the order they were added. StillThere and RemoveNode compare a
 * hub's incarnation with the one recorded at listing time to tell whether it went away in between.
 * PresentNodes lists the system nodes and then a USB and a HID node for each visible hub, and
 * RestoreNodes brings back every removed one.
 */
#include "sim/simulated_hub.h"

#include <cstdio>

namespace nuv::sim {

namespace {

constexpr const char* kHidClassGuid = "{4d1e55b2-f16f-11cf-88cb-001111000030}";

// Four zero-padded upper-case hex digits, so 0x45E becomes "045E"; the 8-byte buffer holds the at
// most four digits of a uint16_t plus the terminator.
std::string Hex4(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

// The IDs are in lower case. The tag is 'f' for a hub in flash mode, 'a' for a hub in any other
// mode and 'o' for an other interface, so a hub that changes mode changes path, and hub 0 and
// other interface 0 differ despite sharing index 0. For instance 3 with tag 'a' the middle part
// reads "7&a0000003&0&0000".
std::string InterfacePath(uint16_t vendorId, uint16_t productId, int instance, char tag) {
    char text[160];
    std::snprintf(text, sizeof text, "\\\\?\\hid#vid_%04x&pid_%04x#7&%c%07x&0&0000#%s", vendorId, productId, tag,
                  instance, kHidClassGuid);
    return text;
}

}  // namespace

// Most specific first: vendor 0x1234, product 0x5678 and revision 0x100 give
// USB\VID_1234&PID_5678&REV_0100 and then USB\VID_1234&PID_5678. PresentNodes derives the HID
// node's IDs from this list.
std::vector<std::string> UsbHardwareIds(uint16_t vendorId, uint16_t productId, uint16_t revision) {
    const std::string base = "USB\\VID_" + Hex4(vendorId) + "&PID_" + Hex4(productId);
    return {base + "&REV_" + Hex4(revision), base};
}

// These four take system-node indices 0 to 3, and so DevInst values 2 to 5 in PresentNodes; nodes
// added later follow them.
SimulatedSensorHub::SimulatedSensorHub(Clock& clock) : clock_(clock) {
    // The usual neighbours of a hub in a device tree, one without hardware IDs.
    AddDeviceNode({"ACPI\\PNP0A08", "*PNP0A08", "*PNP0A03"});
    AddDeviceNode({"USB\\ROOT_HUB30&VID8086&PID9D2F&REV0021", "USB\\ROOT_HUB30&VID8086&PID9D2F", "USB\\ROOT_HUB30"});
    AddDeviceNode({});
    AddDeviceNode({"HID\\VID_045E&PID_07A5&REV_0100&MI_00", "HID\\VID_045E&PID_07A5&MI_00",
                   "HID_DEVICE_SYSTEM_KEYBOARD", "HID_DEVICE_UP:0001_U:0006", "HID_DEVICE"});
}

int SimulatedSensorHub::AddDevice(HubConfig config) {
    // The device starts from the clock's tick at the moment it is added.
    devices_.push_back(std::make_unique<SimDevice>(std::move(config), clock_.TickCount()));
    // The returned index is the device's place in devices_, which device(), Carry and the traffic
    // lines use; the order_ entry makes it enumerate after everything added before it.
    const int index = static_cast<int>(devices_.size()) - 1;
    order_.emplace_back(true, index);
    return index;
}

int SimulatedSensorHub::AddOtherInterface(OtherInterface other) {
    others_.push_back(other);
    // Other interfaces count their own indices from 0, apart from the hubs; order_ keeps the two
    // kinds interleaved as they were added.
    const int index = static_cast<int>(others_.size()) - 1;
    order_.emplace_back(false, index);
    return index;
}

void SimulatedSensorHub::AddDeviceNode(std::vector<std::string> hardwareIds) {
    systemNodes_.push_back({std::move(hardwareIds), false});
}

HubMode SimulatedSensorHub::ModeOf(int index) {
    UpdateAll();
    // device() uses at(), so an index out of range throws instead of reading past the vector.
    return device(index).mode();
}

std::vector<std::string> SimulatedSensorHub::HardwareIdsOf(int index) {
    UpdateAll();
    const SimDevice& dev = device(index);
    // An absent or removed hub reports no IDs, as PresentNodes would not list it either.
    if (!dev.Visible()) return {};
    return UsbHardwareIds(dev.config().vendorId, dev.CurrentProductId(), dev.CurrentRevision());
}

void SimulatedSensorHub::UpdateAll() {
    const uint32_t now = clock_.TickCount();
    for (size_t i = 0; i < devices_.size(); ++i) {
        SimDevice& dev = *devices_[i];
        const int unit = dev.unit();
        // Every device advances to the same tick, in index order.
        dev.Update(now);
        // When an update puts another unit on the dock, the change goes to the traffic file; the
        // record counts units from 1, so unit() + 1 is written.
        if (dev.unit() != unit) traffic_.NoteUnit(static_cast<int>(i), dev.unit() + 1);
    }
}

// --- HID interfaces ----------------------------------------------------

std::vector<Endpoint> SimulatedSensorHub::VisibleEndpoints() {
    UpdateAll();
    std::vector<Endpoint> endpoints;
    for (const auto& [hub, index] : order_) {
        Endpoint e;
        e.hub = hub;
        e.index = index;
        if (hub) {
            const SimDevice& dev = *devices_[static_cast<size_t>(index)];
            // A hidden hub is skipped but keeps its order_ entry, so it reappears in the same
            // position.
            if (!dev.Visible()) continue;
            const UsagePair usage = dev.CurrentUsage();
            // Kept so that StillThere can later tell the hub that was listed from one that left
            // and came back.
            e.incarnation = dev.incarnation();
            e.caps = {usage.usagePage, usage.usage};
            e.attributes = {dev.config().vendorId, dev.CurrentProductId(), dev.CurrentRevision()};
            e.path = InterfacePath(e.attributes.vendorId, e.attributes.productId, index,
                                   dev.mode() == HubMode::Flash ? 'f' : 'a');
            // The failure flags come from the hub's config, so tests can make opening,
            // capabilities or attributes fail for one interface.
            e.openFails = dev.config().openFails;
            e.capsFail = dev.config().capsFail;
            e.attributesFail = dev.config().attributesFail;
        } else {
            // Other interfaces are never hidden here and keep the default incarnation; StillThere
            // always counts them as present.
            const OtherInterface& other = others_[static_cast<size_t>(index)];
            e.caps = {other.usagePage, other.usage};
            e.attributes = {other.vendorId, other.productId, other.revision};
            e.path = InterfacePath(other.vendorId, other.productId, index, 'o');
            e.openFails = other.openFails;
            e.capsFail = other.capsFail;
            e.attributesFail = other.attributesFail;
        }
        endpoints.push_back(std::move(e));
    }
    return endpoints;
}

bool SimulatedSensorHub::StillThere(const Endpoint& endpoint) {
    if (!endpoint.hub) return true;
    UpdateAll();
    const SimDevice& dev = *devices_[static_cast<size_t>(endpoint.index)];
    // A different incarnation also counts as gone, even when the hub is visible again.
    return dev.Visible() && dev.incarnation() == endpoint.incarnation;
}

TransferOutcome SimulatedSensorHub::Carry(int device, uint8_t* report, Direction direction, uint32_t tick) {
    // The device index must be one that this hub listed; the hub's own faults decide the outcome.
    return devices_[static_cast<size_t>(device)]->Transfer(direction, report, tick);
}

// --- Device nodes ------------------------------------------------------

std::vector<NodeMember> SimulatedSensorHub::PresentNodes() {
    UpdateAll();
    std::vector<NodeMember> nodes;
    for (size_t i = 0; i < systemNodes_.size(); ++i) {
        if (systemNodes_[i].removed) continue;
        // System node i gets DevInst 2 + i, so the fourth (i = 3) gets 5.
        nodes.push_back({NodeKind::System, static_cast<int>(i), 0, static_cast<DevInst>(2 + i), systemNodes_[i].ids});
    }
    for (size_t i = 0; i < devices_.size(); ++i) {
        const SimDevice& dev = *devices_[i];
        if (!dev.Visible()) continue;
        const int index = static_cast<int>(i);
        const auto ids = UsbHardwareIds(dev.config().vendorId, dev.CurrentProductId(), dev.CurrentRevision());
        const UsagePair usage = dev.CurrentUsage();
        std::vector<std::string> hidIds;
        // The HID IDs reuse the USB ones with the first three characters replaced, so
        // USB\VID_1234&PID_5678 becomes HID\VID_1234&PID_5678; the usage ID and the generic
        // HID_DEVICE follow.
        for (const std::string& id : ids) hidIds.push_back("HID" + id.substr(3));
        hidIds.push_back("HID_DEVICE_UP:" + Hex4(usage.usagePage) + "_U:" + Hex4(usage.usage));
        hidIds.push_back("HID_DEVICE");
        // Each hub takes two DevInst values: hub 2 gets 0x104 for its USB node and 0x105 for its
        // HID node.
        const DevInst base = static_cast<DevInst>(0x100 + 2 * i);
        nodes.push_back({NodeKind::HubUsb, index, dev.incarnation(), base, ids});
        nodes.push_back({NodeKind::HubHid, index, dev.incarnation(), base + 1, hidIds});
    }
    return nodes;
}

bool SimulatedSensorHub::RemoveNode(const NodeMember& node) {
    if (node.kind == NodeKind::System) {
        // System nodes have no incarnation, so their removal always succeeds, even when the node
        // was already removed.
        systemNodes_[static_cast<size_t>(node.index)].removed = true;
        return true;
    }
    UpdateAll();
    SimDevice& dev = *devices_[static_cast<size_t>(node.index)];
    // A hub that is hidden, or that came back since it was listed, is refused, so a stale listing
    // never removes a newer node.
    if (!dev.Visible() || dev.incarnation() != node.incarnation) return false;
    dev.RemoveNode();
    return true;
}

void SimulatedSensorHub::RestoreNodes() {
    // This only clears removal flags without UpdateAll; the next query brings the devices up to
    // time.
    for (SystemNode& node : systemNodes_) node.removed = false;
    for (auto& dev : devices_) dev->RestoreNode();
}

}  // namespace nuv::sim
