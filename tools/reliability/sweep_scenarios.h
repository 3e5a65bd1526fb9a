// The scenarios of the fault sweep: one silent run each that a user starts
// in a known situation (an update of each family and whole-image case, the
// verify-only and erase-only runs, a parameter update, a load-code flow, a
// docking hand-over, each rule that chooses the image at start-up), with
// what its flash must hold when it ends with exit 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reliability/ini_text.h"
#include "reliability/program_run.h"
#include "reliability/update_scene.h"

namespace nuv::reliability {

struct SweepScenario {
    std::string key;            // for the command line: "ff89-class-1"
    std::string name;           // in words: "FF89 class 1"
    UpdateScene scene;          // exit 0 means the flash is scene.flashAfter
    IniText hub;                // description keys beyond the scene's
    RunSetup setup;             // the configuration, images and switches; hubText is built per run
    uint32_t cleanExit = 0;     // what a run without faults ends with
    // A rule that compares versions at start-up (S, V): "FW is up to date!"
    // is true only of a device that holds the image.
    bool versionRule = false;
    // Docking: the keys of the dock, in the runs of the whole dock only, the
    // docked unit the faults befall (from 1; 0: no docking), and the flash
    // files of the units after the first.
    IniText dock;
    uint32_t faultUnit = 0;
    std::vector<std::string> unitFlashFiles;
    std::string FaultSection() const;
};

std::vector<SweepScenario> SweepScenarios();

// The scenario with that key, or none.
const SweepScenario* FindScenario(const std::vector<SweepScenario>& scenarios, const std::string& key);

// The description of the scenario's device with the extra keys (faults,
// the start mode) over the scenario's own.
std::string ScenarioHubText(const SweepScenario& scenario, const IniText& extra);

// The setup of a run of the scenario on a device with this flash; with the
// dock, the other units start from the scene's flashBefore.
RunSetup ScenarioRun(const SweepScenario& scenario, const IniText& extraHub, std::vector<uint8_t> flash,
                     bool withDock = true);

}  // namespace nuv::reliability
