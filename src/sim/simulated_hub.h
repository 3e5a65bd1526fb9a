// The simulated machine behind the host device services: the bus that holds
// the sensor hubs, other HID interfaces and the nodes of a device tree, with
// the traffic record and the link's timing. The host reaches it only through
// its two Windows-service emulations, hid() and deviceTree(). Time is read
// from the host clock; nothing here sleeps except the optional per-transfer
// latency and enumeration cost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/device_services.h"
#include "platform/host.h"
#include "sim/bus_members.h"
#include "sim/hub_config.h"
#include "sim/service_errors.h"
#include "sim/sim_device.h"
#include "sim/sim_device_tree.h"
#include "sim/sim_hid_services.h"
#include "sim/traffic_record.h"

namespace nuv::sim {

// Windows-form hardware-ID list of a USB device: with the revision, then without.
std::vector<std::string> UsbHardwareIds(uint16_t vendorId, uint16_t productId, uint16_t revision);

class SimulatedSensorHub {
public:
    explicit SimulatedSensorHub(Clock& clock);
    SimulatedSensorHub(const SimulatedSensorHub&) = delete;
    SimulatedSensorHub& operator=(const SimulatedSensorHub&) = delete;

    // Building the simulated machine. Interfaces enumerate in the order added.
    int AddDevice(HubConfig config);
    int AddOtherInterface(OtherInterface other);
    // A present device node that is not a hub; no IDs: it has no hardware-ID property.
    void AddDeviceNode(std::vector<std::string> hardwareIds);

    SimDevice& device(int index) { return *devices_.at(static_cast<size_t>(index)); }
    int DeviceCount() const { return static_cast<int>(devices_.size()); }
    // The device's mode now, after every change that fell due.
    HubMode ModeOf(int index);
    // The hardware-ID list the device's USB node shows now (empty when absent or removed).
    std::vector<std::string> HardwareIdsOf(int index);

    TrafficRecord& traffic() { return traffic_; }
    ServiceFaults& serviceFaults() { return serviceFaults_; }
    void SetLatency(uint32_t ms) { latencyMs_ = ms; }
    // Cost of building one HID interface set (about 3 ms under Wine).
    void SetEnumerationCost(uint32_t ms) { enumerationCostMs_ = ms; }

    // The host device services of this machine.
    SimHidServices& hid() { return hid_; }
    SimDeviceTree& deviceTree() { return deviceTree_; }
    DeviceServices services() { return {hid_, deviceTree_}; }

    // Bookkeeping that tests read to find leaks.
    size_t OpenHandles() const { return hid_.OpenHandles(); }
    size_t LiveInfoSets() const { return hid_.LiveSets() + deviceTree_.LiveSets(); }
    size_t LivePreparsedData() const { return hid_.LivePreparsedData(); }
    uint32_t HidSetBuilds() const { return hid_.SetBuilds(); }
    uint32_t DeviceSetBuilds() const { return deviceTree_.SetBuilds(); }
    uint32_t Rescans() const { return deviceTree_.Rescans(); }

    // --- For the service emulations: the machine as the system sees it now.
    Clock& clock() { return clock_; }
    uint32_t latencyMs() const { return latencyMs_; }
    uint32_t enumerationCostMs() const { return enumerationCostMs_; }
    // A fresh number for a set, handle or preparsed data, unique on the machine.
    uintptr_t NextId() { return nextId_++; }
    std::vector<Endpoint> VisibleEndpoints();
    // False when the hub behind the interface went away since it was listed.
    bool StillThere(const Endpoint& endpoint);
    // Carries one report (byte 0 the report ID) to a hub, whose faults decide
    // whether the transfer succeeds.
    TransferOutcome Carry(int device, uint8_t* report, Direction direction, uint32_t tick);
    std::vector<NodeMember> PresentNodes();
    // False when the node went away since it was listed.
    bool RemoveNode(const NodeMember& node);
    // A rescan: every removed node comes back.
    void RestoreNodes();

private:
    struct SystemNode {
        std::vector<std::string> ids;
        bool removed = false;
    };

    void UpdateAll();

    Clock& clock_;
    std::vector<std::unique_ptr<SimDevice>> devices_;
    std::vector<OtherInterface> others_;
    std::vector<std::pair<bool, int>> order_;      // (hub?, index) in enumeration order
    std::vector<SystemNode> systemNodes_;
    uintptr_t nextId_ = 0x1000;

    TrafficRecord traffic_;
    ServiceFaults serviceFaults_;
    uint32_t latencyMs_ = 0;
    uint32_t enumerationCostMs_ = 0;

    SimHidServices hid_{*this};
    SimDeviceTree deviceTree_{*this};
};

}  // namespace nuv::sim
