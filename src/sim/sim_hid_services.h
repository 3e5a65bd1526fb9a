// The HID services of the simulated machine, emulating the Windows HID class
// library and SetupAPI: interface sets, handles that die with their
// interface, preparsed data, and feature reports carried to the hubs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/hid_services.h"
#include "sim/bus_members.h"
#include "sim/traffic_record.h"

namespace nuv::sim {

class SimulatedSensorHub;

class SimHidServices : public HidServices {
public:
    explicit SimHidServices(SimulatedSensorHub& bus) : bus_(bus) {}

    uint32_t GetLastError() override { return lastError_; }
    DeviceInfoSet GetInterfaceSet() override;
    bool EnumInterface(DeviceInfoSet set, uint32_t memberIndex) override;
    bool GetInterfaceDetail(DeviceInfoSet set, uint32_t memberIndex, char* pathBuffer, uint32_t bufferSize,
                            uint32_t& requiredSize) override;
    void DestroyInterfaceSet(DeviceInfoSet set) override;
    DeviceHandle OpenDevice(const std::string& path) override;
    void CloseDevice(DeviceHandle handle) override;
    bool GetPreparsedData(DeviceHandle handle, PreparsedData& data) override;
    bool GetCaps(PreparsedData data, HidCaps& caps) override;
    void FreePreparsedData(PreparsedData data) override;
    bool GetAttributes(DeviceHandle handle, HidAttributes& attributes) override;
    bool SetFeature(DeviceHandle handle, const uint8_t* report, uint32_t length) override;
    bool GetFeature(DeviceHandle handle, uint8_t* report, uint32_t length) override;

    std::size_t OpenHandles() const { return handles_.size(); }
    std::size_t LiveSets() const { return sets_.size(); }
    std::size_t LivePreparsedData() const { return preparsed_.size(); }
    uint32_t SetBuilds() const { return setBuilds_; }

private:
    bool Fail(uint32_t error);
    // The interface behind a handle if it is still there; sets the error otherwise.
    const Endpoint* LiveEndpoint(DeviceHandle handle);
    bool Transfer(DeviceHandle handle, uint8_t* report, uint32_t length, Direction direction);

    SimulatedSensorHub& bus_;
    std::map<DeviceInfoSet, std::vector<Endpoint>> sets_;
    std::map<DeviceHandle, Endpoint> handles_;
    std::map<PreparsedData, Endpoint> preparsed_;
    uint32_t setBuilds_ = 0;
    uint32_t lastError_ = 0;
};

}  // namespace nuv::sim
