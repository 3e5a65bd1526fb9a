// Device services that answer every call from a device-services record, in
// the record's order, so that a run makes the recorded run's decisions
// without the device. Each call takes as long as it took when recorded, and
// one made early, within the tolerance, returns at its recorded tick (ticks
// count from the record's start); one made earlier than that differs.
#pragma once

#include <cstddef>
#include <string>

#include "platform/device_services.h"
#include "platform/timer_loop.h"
#include "sim/call_record.h"

namespace nuv::sim {

// Thrown out of a service call that differs from the record. It ends the
// simulated run where it is, as the time limit's cut does, so it passes
// every handler and procedure guard; line says where the run differed.
struct ReplayDiffers : TimeLimitCut {
    std::string line;
};

// How much earlier than recorded a call may be made before it is a
// difference: a program that dropped a pause makes its next call early. On
// a virtual clock an unchanged program makes every call at its recorded
// tick, so none: even the 5 ms after an erase shows. A real host's record
// holds the time the host spent on its own between two calls (reading the
// image, writing logs, drawing: up to 77 ms in a debug build on Linux),
// which virtual time does not spend, and its ticks come in the system's
// steps (up to 16 ms on Windows): 250 ms, which still shows a dropped
// pause of 500 ms or more (the start's, the 1000 ms of a mode switch).
inline constexpr uint32_t kVirtualRecordToleranceMs = 0;
inline constexpr uint32_t kRealRecordToleranceMs = 250;

class CallReplay {
public:
    // file: as the description names it, for the line that reports a difference.
    CallReplay(const CallRecord& record, std::string file, Clock& clock);

    // The recorded answer to the program's call (its text up to " = "), or
    // nullptr once the run has differed. At the first difference it throws
    // ReplayDiffers, unless mayThrow is false (calls that release a set, a
    // handle or data, which destructors make): the difference is then
    // thrown at the next call that may throw, or found by Difference().
    const RecordedAnswer* Answer(const std::string& call, bool mayThrow);
    // GetLastError changes nothing, so it is answered wherever it comes: by
    // its own line when that is next, else with the number the service's
    // last failed call left (the recording reads it after each failed call).
    uint32_t LastError(const std::string& call);

    // After the run: the "simulation:" line saying where it differed from the
    // record, a run that ended with recorded calls left included; empty when
    // it made exactly the recorded calls.
    std::string Difference() const;
    size_t callsAnswered() const { return next_; }
    // The most any answered call came later than it was made in the record.
    uint32_t maxLatenessMs() const { return maxLatenessMs_; }

private:
    // Lets the recorded call take its time; false for one made too early.
    bool TakeTime(const RecordedCall& recorded);
    // expectedWhen follows the expected call's text, e.g. " at 1200 ms".
    std::string DifferenceLine(size_t index, const std::string& actual, const std::string& expectedWhen = "") const;

    const CallRecord& record_;
    std::string file_;
    Clock& clock_;
    uint32_t start_;
    uint32_t toleranceMs_;
    uint32_t maxLatenessMs_ = 0;
    size_t next_ = 0;
    std::string difference_;   // the first one
    bool thrown_ = false;
    uint32_t lastError_[2] = {0, 0};   // hid, tree
};

class ReplayHidServices : public HidServices {
public:
    explicit ReplayHidServices(CallReplay& replay) : replay_(replay) {}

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
    const RecordedAnswer* Answer(bool mayThrow = true) { return replay_.Answer(text_.text(), mayThrow); }

    CallReplay& replay_;
    CallText text_;
};

class ReplayDeviceTree : public DeviceTreeServices {
public:
    explicit ReplayDeviceTree(CallReplay& replay) : replay_(replay) {}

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
    const RecordedAnswer* Answer(bool mayThrow = true) { return replay_.Answer(text_.text(), mayThrow); }

    CallReplay& replay_;
    CallText text_;
};

// The replay of one record behind both halves of the device services.
class ReplayServices {
public:
    ReplayServices(const CallRecord& record, std::string file, Clock& clock)
        : replay_(record, std::move(file), clock), hid_(replay_), deviceTree_(replay_) {}
    DeviceServices services() { return {hid_, deviceTree_}; }
    const CallReplay& replay() const { return replay_; }

private:
    CallReplay replay_;
    ReplayHidServices hid_;
    ReplayDeviceTree deviceTree_;
};

}  // namespace nuv::sim
