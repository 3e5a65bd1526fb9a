// The program's device code on the real Linux device services, against an
// emulated machine (umockdev_machine.h) on a virtual clock: time passes only
// when the program sleeps or waits, and the machine catches up then.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/frame.h"
#include "device/device_session.h"
#include "image/image_stream.h"
#include "platform/ini_profile_reader.h"
#include "platform/linux/access_refusals.h"
#include "platform/linux/linux_hid_services.h"
#include "platform/linux/udev_device_tree_services.h"
#include "platform/linux/umockdev/umockdev_machine.h"
#include "platform/temp_folder.h"
#include "platform/timer_loop.h"
#include "platform/virtual/virtual_clock.h"
#include "platform/virtual/virtual_host.h"
#include "sim/simulated_hub.h"

namespace nuv::testing {

struct LinuxMachine {
    explicit LinuxMachine(std::string exeDir = "./", std::vector<std::string> args = {})
        : profiles(files),
          host{syncing, loop, profiles, records, system, files, {hid, deviceTree}, std::move(args), exeDir, exeDir} {}

    int AddHub(sim::HubConfig config = {}) {
        const int index = hub.AddDevice(std::move(config));
        machine.Sync();
        return index;
    }

    VirtualClock clock;
    sim::SimulatedSensorHub hub{clock};
    UmockdevMachine machine{hub};
    SyncingClock syncing{clock, machine};
    TimerLoop loop{syncing};
    std::unique_ptr<FileSystem> realFiles = MakeNativeFileSystem();
    RefusingFileSystem files{*realFiles};
    IniProfileReader profiles;
    MemoryRecordStore records;
    RecordingSystemServices system;
    AccessRefusals refusals{[this](const std::string& line) { system.WriteStderr(line); }};
    LinuxHidServices hid{syncing, refusals};
    TempFolder state;
    UdevDeviceTreeServices deviceTree{refusals, SwitchedOffRecord(state.Path("switched-off-devices")),
                                      [this](const std::string& line) { system.WriteStderr(line); }};
    Host host;
};

struct LinuxSession : LinuxMachine {
    std::vector<std::string>& trace() { return frame.diagnosticTrace.lines; }
    std::vector<std::string>& messages() { return frame.operatorMessages.lines; }
    // Lets time pass, as a wait of the program would.
    void Pass(uint32_t ms) { syncing.Sleep(ms); }

    Frame frame{host};
    ImageStream image;
    DeviceSession session{frame, image};
};

// Skips a test, with the reason, where umockdev cannot run.
template <typename Machine>
class UmockdevTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string reason = UmockdevUnavailableReason();
        if (!reason.empty()) GTEST_SKIP() << reason;
        m = std::make_unique<Machine>();
    }
    std::unique_ptr<Machine> m;
};

}  // namespace nuv::testing
