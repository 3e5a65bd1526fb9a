// One run of the built program in a folder of its own: DRAV.ini, the update
// images, and a simulated hub (hub/hub.ini, its flash in hub/flash.img); then
// what the run left: exit code, result log, flash and version record.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/built_program.h"
#include "platform/temp_folder.h"

namespace nuv::testing {

using Bytes = std::vector<uint8_t>;

// How a run on virtual time ended: the program closed its window itself, as
// a silent ("/S") run must; or, in docking mode, whose machine never stops,
// the simulated hub ended it at ENDAFTER.
enum class RunEnding { ClosedItself, AtEndAfter };

// The last line of standard error that begins with "simulation:", which says how the run ended.
inline std::string SimulationEnding(const std::string& standardError) {
    const std::string tag = "simulation:";
    size_t at = standardError.rfind("\n" + tag);
    at = at == std::string::npos ? (standardError.rfind(tag, 0) == 0 ? 0 : std::string::npos) : at + 1;
    if (at == std::string::npos) return "";
    return standardError.substr(at, standardError.find('\n', at) - at);
}

struct E2eRun {
    E2eRun() {
        PlaceBuiltProgram(folder.path());
        folder.MakeFolder("hub");
        ClearVersionRecord(stateHome());
    }

    std::string stateHome() const { return folder.Path("state"); }

    void Write(const std::string& name, const Bytes& bytes) const {
        const std::filesystem::path file = std::filesystem::path(folder.path()) / name;
        std::filesystem::create_directories(file.parent_path());
        folder.Write(name, std::string(bytes.begin(), bytes.end()));
    }
    void Write(const std::string& name, const std::string& text) const { folder.Write(name, text); }
    Bytes Read(const std::string& name) const {
        const std::string text = folder.Read(name);
        return {text.begin(), text.end()};
    }

    // "/S --simulate=hub/hub.ini --virtual-time" and the extra switches.
    // Every such run is checked to end as expected: a silent run closes
    // itself, and is never ended by the simulated hub's time limit.
    ProgramRun Run(const std::vector<std::string>& switches = {},
                   RunEnding expected = RunEnding::ClosedItself) const {
        std::vector<std::string> args{"/S", "--simulate=" + folder.Path("hub/hub.ini"), "--virtual-time"};
        args.insert(args.end(), switches.begin(), switches.end());
        ProgramRun run = RunPlacedProgram(folder.path(), args, stateHome());
        const std::string ending = SimulationEnding(run.standardError);
        if (expected == RunEnding::ClosedItself) {
            EXPECT_EQ(ending.rfind("simulation: the program closed its window", 0), 0u)
                << "the run did not close itself: " << run.standardError;
        } else {
            EXPECT_EQ(ending.rfind("simulation: ENDAFTER=", 0), 0u) << run.standardError;
        }
        return run;
    }

    // The result logs' names, oldest first (their names hold the time).
    std::vector<std::string> ResultLogs() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("NUVDRAVlog", 0) == 0) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The newest result log's lines as written (each ended by CR LF); a line
    // from a format that ends in "\n" keeps it. Empty when there is none.
    std::vector<std::string> LastResultLog() const {
        const std::vector<std::string> names = ResultLogs();
        if (names.empty()) return {};
        const std::string text = folder.Read(names.back());
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        if (start < text.size()) lines.push_back("(not ended by CR LF) " + text.substr(start));
        return lines;
    }

    std::optional<std::string> VersionRecord() const { return ReadVersionRecord(stateHome()); }
    // The record of an update begun and not yet verified.
    std::optional<std::string> PendingRecord() const { return ReadVersionRecord(stateHome(), "FWVerPending"); }

    TempFolder folder;
};

}  // namespace nuv::testing
