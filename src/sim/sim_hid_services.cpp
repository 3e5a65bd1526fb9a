/*
 * Emulates the HID and device-interface calls over the simulated bus. Interface sets are snapshots
 * of the visible endpoints, and OpenDevice maps a fresh handle to a copy of the matching endpoint.
 * Feature transfers go through Transfer, which sleeps the bus clock for latency, checks that the
 * handle's device is still there, carries the report through bus_.Carry and logs the attempt in
 * the traffic record. Errors are left in lastError_, as Win32 calls do.
 */
#include "sim/sim_hid_services.h"

#include <cstring>

#include "platform/kept_sets.h"
#include "sim/service_errors.h"
#include "sim/simulated_hub.h"
#include "wire/wire_format.h"

namespace nuv::sim {

bool SimHidServices::Fail(uint32_t error) {
    lastError_ = error;
    return false;
}

DeviceInfoSet SimHidServices::GetInterfaceSet() {
    ++setBuilds_;
    // The enumeration cost is paid even when the set build then fails.
    if (bus_.enumerationCostMs() != 0) bus_.clock().Sleep(bus_.enumerationCostMs());
    if (bus_.serviceFaults().hidSetFails) {
        lastError_ = kErrorAccessDenied;
        return kInvalidInfoSet;
    }
    const DeviceInfoSet set = bus_.NextId();
    sets_[set] = bus_.VisibleEndpoints();
    return set;
}

bool SimHidServices::EnumInterface(DeviceInfoSet set, uint32_t memberIndex) {
    const uint32_t error = MemberError(sets_, set, memberIndex);
    return error == 0 || Fail(error);
}

bool SimHidServices::GetInterfaceDetail(DeviceInfoSet set, uint32_t memberIndex, char* pathBuffer,
                                        uint32_t bufferSize, uint32_t& requiredSize) {
    // MemberError returns 0 for a valid member, so the at() lookup below finds the set.
    if (const uint32_t missing = MemberError(sets_, set, memberIndex)) return Fail(missing);
    const uint32_t error = CopyPath(sets_.at(set)[memberIndex].path, pathBuffer, bufferSize, requiredSize);
    return error == 0 || Fail(error);
}

void SimHidServices::DestroyInterfaceSet(DeviceInfoSet set) { sets_.erase(set); }

// The first visible endpoint with this path wins; 0 is the failure handle, with the reason in
// lastError_.
DeviceHandle SimHidServices::OpenDevice(const std::string& path) {
    for (const Endpoint& e : bus_.VisibleEndpoints()) {
        if (e.path != path) continue;
        if (e.openFails) {
            lastError_ = kErrorAccessDenied;
            return 0;
        }
        const DeviceHandle handle = bus_.NextId();
        // The handle keeps a copy of the endpoint, which StillThere later checks against the bus.
        handles_[handle] = e;
        return handle;
    }
    lastError_ = kErrorFileNotFound;
    return 0;
}

void SimHidServices::CloseDevice(DeviceHandle handle) {
    if (handles_.erase(handle) == 0) lastError_ = kErrorInvalidHandle;
}

const Endpoint* SimHidServices::LiveEndpoint(DeviceHandle handle) {
    const auto it = handles_.find(handle);
    if (handle == 0 || it == handles_.end()) {
        lastError_ = kErrorInvalidHandle;
        return nullptr;
    }
    // A handle whose device went away stays in handles_, and its calls fail as not connected until
    // it is closed.
    if (!bus_.StillThere(it->second)) {
        lastError_ = kErrorDeviceNotConnected;
        return nullptr;
    }
    return &it->second;
}

bool SimHidServices::GetPreparsedData(DeviceHandle handle, PreparsedData& data) {
    const Endpoint* e = LiveEndpoint(handle);
    if (e == nullptr) return false;
    data = bus_.NextId();
    // Caps come from this copy, so GetCaps keeps working after the device leaves.
    preparsed_[data] = *e;
    return true;
}

bool SimHidServices::GetCaps(PreparsedData data, HidCaps& caps) {
    const auto it = preparsed_.find(data);
    if (it == preparsed_.end() || it->second.capsFail) return Fail(kErrorInvalidParameter);
    caps = it->second.caps;
    return true;
}

void SimHidServices::FreePreparsedData(PreparsedData data) { preparsed_.erase(data); }

bool SimHidServices::GetAttributes(DeviceHandle handle, HidAttributes& attributes) {
    const Endpoint* e = LiveEndpoint(handle);
    if (e == nullptr) return false;
    if (e->attributesFail) return Fail(kErrorGenFailure);
    attributes = e->attributes;
    return true;
}

bool SimHidServices::SetFeature(DeviceHandle handle, const uint8_t* report, uint32_t length) {
    uint8_t copy[wire::kFeatureReportSize] = {};
    // Copying into a local report means corruption applied on the way never reaches the caller's
    // buffer. A longer report is truncated here, but Transfer still sees the original length and
    // rejects it.
    if (report != nullptr) std::memcpy(copy, report, length < sizeof copy ? length : sizeof copy);
    return Transfer(handle, report != nullptr ? copy : nullptr, length, Direction::Set);
}

bool SimHidServices::GetFeature(DeviceHandle handle, uint8_t* report, uint32_t length) {
    return Transfer(handle, report, length, Direction::Get);
}

bool SimHidServices::Transfer(DeviceHandle handle, uint8_t* report, uint32_t length, Direction direction) {
    TrafficEntry entry;
    entry.handle = handle;
    entry.direction = direction;
    // Only known handles pay latency, and the tick is read after the sleep.
    const bool known = handle != 0 && handles_.count(handle) != 0;
    if (known && bus_.latencyMs() != 0) bus_.clock().Sleep(bus_.latencyMs());
    entry.tick = bus_.clock().TickCount();
    // The report is logged as sent; a successful Get replaces it with the answer below.
    if (report != nullptr && length != 0) {
        std::memcpy(entry.report.data(), report, length < entry.report.size() ? length : entry.report.size());
    }

    const Endpoint* e = LiveEndpoint(handle);
    bool ok = false;
    // Checks run in order: a dead or unknown handle (error set by LiveEndpoint), an interface
    // other than the hub, then a wrong report size.
    if (e != nullptr && !e->hub) {
        lastError_ = kErrorGenFailure;   // other interfaces know none of our reports
    } else if (e != nullptr && (report == nullptr || length != wire::kFeatureReportSize)) {
        lastError_ = kErrorInvalidParameter;
    } else if (e != nullptr) {
        entry.device = e->index;
        // The copy lets the StillThere check after Carry use the endpoint as it was before the
        // transfer.
        const Endpoint endpoint = *e;
        const TransferOutcome outcome = bus_.Carry(e->index, report, direction, entry.tick);
        ok = outcome.ok;
        entry.bootRegion = outcome.bootRegion;
        entry.request = outcome.request;
        // A device that left the bus during the transfer is no longer connected.
        if (!ok) lastError_ = bus_.StillThere(endpoint) ? kErrorGenFailure : kErrorDeviceNotConnected;
        if (ok && direction == Direction::Get) std::memcpy(entry.report.data(), report, entry.report.size());
    }
    entry.ok = ok;
    // Every attempt is logged, failed ones included.
    bus_.traffic().Add(entry);
    return ok;
}

}  // namespace nuv::sim
