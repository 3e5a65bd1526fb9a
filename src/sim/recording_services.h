// Device services that pass every call on to the host's own and write it,
// with what it returned, to the device-services record (--record=FILE).
// They change nothing the program sees.
#pragma once

#include <string>

#include "platform/device_services.h"
#include "sim/call_record.h"
#include "sim/call_record_writer.h"

namespace nuv::sim {

class RecordingHidServices : public HidServices {
public:
    RecordingHidServices(HidServices& inner, CallRecordWriter& writer) : inner_(inner), writer_(writer) {}

    uint32_t GetLastError() override;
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

private:
    CallText& Start();
    // Starts the results; a failed call's error number is read first.
    CallText& Results(bool failed);
    // Ends the line (with the error number of a failed call) and adds it.
    void Add(bool failed);

    HidServices& inner_;
    CallRecordWriter& writer_;
    CallText text_;
    uint32_t made_ = 0;   // when the call being recorded was made
    uint32_t error_ = 0;
};

class RecordingDeviceTree : public DeviceTreeServices {
public:
    RecordingDeviceTree(DeviceTreeServices& inner, CallRecordWriter& writer) : inner_(inner), writer_(writer) {}

    uint32_t GetLastError() override;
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

private:
    CallText& Start();
    CallText& Results(bool failed);
    void Add(bool failed);

    DeviceTreeServices& inner_;
    CallRecordWriter& writer_;
    CallText text_;
    uint32_t made_ = 0;   // when the call being recorded was made
    uint32_t error_ = 0;
};

// Both halves over one backend, writing to one record.
class RecordingServices {
public:
    RecordingServices(DeviceServices inner, CallRecordWriter& writer)
        : hid_(inner.hid, writer), deviceTree_(inner.deviceTree, writer) {}
    DeviceServices services() { return {hid_, deviceTree_}; }

private:
    RecordingHidServices hid_;
    RecordingDeviceTree deviceTree_;
};

}  // namespace nuv::sim
