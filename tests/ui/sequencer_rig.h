// A program beside its images in a temporary folder, with a simulated hub on
// the same virtual clock and the window's events dispatched as the entry
// does: what the sequencer, machine and silent-run tests drive.
#pragma once

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/switches.h"
#include "image/checksum_rules.h"
#include "image/image_builder.h"
#include "image/image_layout.h"
#include "platform/temp_folder.h"
#include "sim/simulated_host.h"
#include "ui/event_dispatch.h"
#include "ui/form_create.h"
#include "ui/program.h"

namespace nuv::testing {

inline void WriteText(std::vector<uint8_t>& bytes, int64_t offset, size_t length, const std::string& text) {
    std::fill_n(bytes.begin() + offset, length, uint8_t{0});
    std::memcpy(bytes.data() + offset, text.data(), std::min(text.size(), length));
}

// A firmware image of the 126 KB layout (129024 bytes) whose version and OEM
// version fields hold the text, sealed so that the start-up checksum passes.
inline std::vector<uint8_t> FirmwareImage(const std::string& version, uint32_t seed = 1,
                                          int64_t size = kLayout126MinSize) {
    std::vector<uint8_t> image = FilledImage(static_cast<size_t>(size), seed);
    WriteText(image, kVersionOffset, kVersionLength, version);
    WriteText(image, kOemVersionOffset, kOemVersionLength, version);
    if (const auto row = ChecksumRow1(size)) Seal(image, *row);
    return image;
}

// A device of the family whose flash holds the version text at 0x3100.
inline sim::HubConfig DeviceWithVersion(const std::string& version, sim::Family family = sim::Family::Default,
                                        sim::HubMode mode = sim::HubMode::Application) {
    sim::HubConfig config = sim::DefaultHubConfig(family, mode);
    config.flash.assign(0x4000, 0xFF);
    WriteText(config.flash, kOemVersionOffset, kOemVersionLength, version);
    return config;
}

// A device holding an older firmware that the image can update: the image's
// boot region (its vector table and clock setting), the version text at 0x3100.
inline sim::HubConfig OldDeviceFor(const std::vector<uint8_t>& image, const std::string& version,
                                   sim::HubMode mode = sim::HubMode::Application) {
    sim::HubConfig config = DeviceWithVersion(version, sim::Family::Default, mode);
    std::copy_n(image.begin(), kBootRegionSize, config.flash.begin());
    return config;
}

struct SequencerRig {
    explicit SequencerRig(std::vector<std::string> args = {})
        : sim(folder.path(), std::move(args)), hub(sim.hub), program(sim.host()) {
        loop().SetDispatcher([this](const WindowEvent& event) { DispatchWindowEvent(program, event); });
    }

    TimerLoop& loop() { return sim.virtualHost.loop; }
    uint32_t now() { return sim.virtualHost.clock.TickCount(); }
    void Config(const std::string& text) { folder.Write("DRAV.ini", text); }
    void Image(const std::string& name, const std::vector<uint8_t>& bytes) {
        folder.Write(name, std::string(bytes.begin(), bytes.end()));
    }

    // The window as the entry creates it: hidden under "/S", Timer4 running.
    void Start() {
        if (FindSwitch(program, "/S", nullptr) != -1) program.form.shown = false;
        CreateMainWindow(program);
    }
    void RunUntil(uint32_t tick) { loop().RunUntil(tick); }
    // Starts the window and runs its first start-up run.
    void StartAndRunSequencer() {
        Start();
        RunUntil(now() + 100);
    }
    bool Running(TimerId timer) { return loop().TimerRunning(timer); }
    std::vector<std::string>& messages() { return program.operatorMessages.lines; }
    std::vector<std::string>& trace() { return program.diagnosticTrace.lines; }

    // The names of the result logs, oldest first, and the newest one's text.
    std::vector<std::string> ResultLogs() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("NUVDRAVlog", 0) == 0) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string LastResultLog() const {
        const std::vector<std::string> names = ResultLogs();
        return names.empty() ? std::string("(none)") : folder.Read(names.back());
    }

    TempFolder folder;
    sim::SimulatedHost sim;
    sim::SimulatedSensorHub& hub;
    Program program;
};

// The lines as the result log holds them.
inline std::string LogText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace nuv::testing
