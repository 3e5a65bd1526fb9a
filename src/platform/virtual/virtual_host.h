// A whole host on virtual time: used by the tests and by --virtual-time runs.
// Records what the program asked of the system so tests can read it back.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host.h"
#include "platform/ini_profile_reader.h"
#include "platform/native_file_system.h"
#include "platform/null_device_services.h"
#include "platform/timer_loop.h"
#include "platform/virtual/refusing_file_system.h"
#include "platform/virtual/virtual_clock.h"

namespace nuv {

// Version records kept in memory; a key path listed in failingKeys refuses
// every access. onChange, when set, sees every value written or removed.
class MemoryRecordStore : public RecordStore {
public:
    bool WriteString(const std::string& keyPath, const std::string& valueName,
                     const std::string& value, std::string& reason) override {
        if (Refused(keyPath, reason)) return false;
        values[PathOf(keyPath, valueName)] = value;
        if (onChange) onChange(PathOf(keyPath, valueName), value);
        return true;
    }
    RecordRead ReadString(const std::string& keyPath, const std::string& valueName, std::string& value,
                          std::string& reason) override {
        if (Refused(keyPath, reason)) return RecordRead::Failed;
        const auto found = values.find(PathOf(keyPath, valueName));
        if (found == values.end()) return RecordRead::Absent;
        value = found->second;
        return RecordRead::Found;
    }
    bool RemoveValue(const std::string& keyPath, const std::string& valueName, std::string& reason) override {
        if (Refused(keyPath, reason)) return false;
        if (refuseRemovals) {
            reason = "access denied";
            return false;
        }
        const bool removed = values.erase(PathOf(keyPath, valueName)) != 0;
        if (removed && onChange) onChange(PathOf(keyPath, valueName), std::nullopt);
        return true;
    }
    std::map<std::string, std::string> values;
    std::map<std::string, bool> failingKeys;
    bool refuseRemovals = false;   // values are written and read, never removed
    std::function<void(const std::string& path, const std::optional<std::string>& value)> onChange;

private:
    static std::string PathOf(const std::string& keyPath, const std::string& valueName) {
        return keyPath + "\\" + valueName;
    }
    bool Refused(const std::string& keyPath, std::string& reason) const {
        if (!failingKeys.count(keyPath)) return false;
        reason = "access denied";
        return true;
    }
};

class RecordingSystemServices : public SystemServices {
public:
    void SetExecutionState(uint32_t flags) override { executionStates.push_back(flags); }
    void LaunchProgram(const std::string& program, const std::string& parameters) override {
        launches.emplace_back(program, parameters);
    }
    void WriteStdout(const std::string& text) override { stdoutText += text; }
    void WriteStderr(const std::string& text) override { stderrText += text; }

    std::vector<uint32_t> executionStates;
    std::vector<std::pair<std::string, std::string>> launches;
    std::string stdoutText;
    std::string stderrText;
};

class VirtualHost {
public:
    explicit VirtualHost(std::string exeDir, std::vector<std::string> args = {},
                         std::optional<DeviceServices> devices = std::nullopt, uint32_t startTick = 0)
        : clock(startTick),
          loop(clock),
          files(*realFiles),
          profiles(files),
          host{clock, loop, profiles, records, system, files, devices ? *devices : noDevices.services(),
               std::move(args), exeDir, exeDir} {}

    VirtualClock clock;
    TimerLoop loop;
    // The real files of the test's folders, with the refusals a test asks for.
    std::unique_ptr<FileSystem> realFiles = MakeNativeFileSystem();
    RefusingFileSystem files;
    IniProfileReader profiles;
    MemoryRecordStore records;
    RecordingSystemServices system;
    NullDeviceServices noDevices;
    Host host;
};

}  // namespace nuv
