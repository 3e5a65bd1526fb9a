// A procedure context on virtual time talking to one simulated hub, with a
// window port that records what the procedures do to the window. The
// executable and working folders are a temporary folder, so result logs and
// the read-back dump can be read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app/frame.h"
#include "device/device_session.h"
#include "image/image_stream.h"
#include "platform/temp_folder.h"
#include "procedures/procedure_context.h"
#include "procedures/window_port.h"
#include "protocol/device_modes.h"
#include "sim/request_rules.h"
#include "sim/simulated_host.h"

namespace nuv::testing {

class RecordingWindow : public WindowPort {
public:
    explicit RecordingWindow(Frame& frame) : frame_(frame) {}

    void SetProgress(int percent) override {
        progress.push_back(percent);
        if (onProgress) onProgress();
    }
    void PumpEvents() override { ++pumps; }
    // The procedures give the menu back first when they end, before they
    // clear the messages: what the operator read during the run.
    void GiveBackSystemMenu() override {
        systemMenu = true;
        linesOfRun = frame_.operatorMessages.lines;
    }
    void ShowFinishedPicture() override { finishedPicture = true; }
    void SetVersionLine(const std::string& caption) override { versionLine = caption; }
    void ShowConnection(ConnectOutcome outcome) override { connections.push_back(outcome); }
    void StartAlarmBlink() override { alarm = true; }
    void CloseMainWindow() override { ++closes; }
    void HoldSessionEnd(bool held) override { sessionEndHolds.push_back(held); }

    std::vector<int> progress;
    std::function<void()> onProgress;   // runs inside the procedure, as a pumped event would
    int pumps = 0;
    bool systemMenu = false;
    std::vector<std::string> linesOfRun;
    bool finishedPicture = false;
    std::string versionLine;
    std::vector<ConnectOutcome> connections;
    bool alarm = false;
    int closes = 0;
    std::vector<bool> sessionEndHolds;   // each hold (true) and release (false) in turn

private:
    Frame& frame_;
};

// The requests a rule text names, as the simulated-device page writes them.
inline sim::RequestRule Rule(const std::string& text) {
    sim::RequestRule rule;
    std::string why;
    EXPECT_TRUE(sim::ParseRequestRule(text, rule, why)) << text << ": " << why;
    return rule;
}

struct ProcedureRig {
    explicit ProcedureRig(const sim::HubConfig& config) {
        rig.hub.AddDevice(config);
        frame.operatorMessages.Clear();
    }

    // Connects as the start-up probes and the machines leave it: the family known, in flash mode.
    void ConnectFlash(const DeviceKind& kind) {
        session.deviceKind = kind;
        ConnectFlashMode(session);
        ASSERT_EQ(session.connectionState, ConnectionState::Flash);
        Forget();
    }
    // Connects to the application firmware (the parameter update's mode).
    void ConnectApplication() {
        ConnectDevice(session, DeviceMode::Application);
        ASSERT_EQ(session.connectionState, ConnectionState::Application);
        Forget();
    }
    // Traffic and lines so far are the set-up's, not the test's.
    void Forget() {
        rig.hub.traffic().Clear();
        frame.diagnosticTrace.Clear();
        frame.operatorMessages.Clear();
    }

    sim::SimDevice& device() { return rig.hub.device(0); }
    uint32_t now() { return rig.virtualHost.clock.TickCount(); }
    std::vector<uint8_t>& flash() { return device().flash(); }
    std::vector<std::string>& messages() { return frame.operatorMessages.lines; }
    std::vector<std::string>& trace() { return frame.diagnosticTrace.lines; }

    // Payload byte 0 of every request the device took, in order.
    std::vector<uint8_t> Opcodes() {
        std::vector<uint8_t> opcodes;
        for (const sim::TrafficEntry& e : rig.hub.traffic().Successful(sim::Direction::Set))
            opcodes.push_back(e.payload(0));
        return opcodes;
    }
    size_t Count(uint8_t opcode) {
        const std::vector<uint8_t> opcodes = Opcodes();
        return static_cast<size_t>(std::count(opcodes.begin(), opcodes.end(), opcode));
    }
    size_t FailedTransfers() {
        const auto& entries = rig.hub.traffic().Entries();
        return static_cast<size_t>(
            std::count_if(entries.begin(), entries.end(), [](const sim::TrafficEntry& e) { return !e.ok; }));
    }

    // The lines of the one result log written, without their CR LF.
    std::vector<std::string> ResultLog() {
        std::vector<std::string> logs;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (entry.path().filename().string().rfind("NUVDRAVlog", 0) == 0) logs.push_back(entry.path().filename().string());
        if (logs.size() != 1) {
            ADD_FAILURE() << logs.size() << " result logs";
            return {};
        }
        const std::string text = folder.Read(logs[0]);
        std::vector<std::string> lines;
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find("\r\n", at);
            lines.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        return lines;
    }
    bool ResultLogWritten() {
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (entry.path().filename().string().rfind("NUVDRAVlog", 0) == 0) return true;
        return false;
    }
    const std::map<std::string, std::string>& records() { return rig.virtualHost.records.values; }
    // A value under SOFTWARE\NUV\DRAV, or none.
    std::optional<std::string> Record(const std::string& valueName) {
        const auto found = records().find("SOFTWARE\\NUV\\DRAV\\" + valueName);
        return found == records().end() ? std::nullopt : std::optional<std::string>(found->second);
    }

    TempFolder folder;
    sim::SimulatedHost rig{folder.path()};
    Frame frame{rig.host()};
    ImageStream image;
    DeviceSession session{frame, image};
    RecordingWindow window{frame};
    ProcedureContext context{frame, session, image, window};
};

// "Total Time: 3 s\n" as "Total Time: # s\n": virtual time depends on the pauses.
inline std::vector<std::string> WithoutTimes(std::vector<std::string> lines) {
    static const std::regex seconds("Total Time: [0-9]+ s\n");
    for (std::string& line : lines)
        if (std::regex_match(line, seconds)) line = "Total Time: # s\n";
    return lines;
}

}  // namespace nuv::testing
