// The scenarios of the fault sweep: one silent run each that a user starts
// in a known situation (an update of each family and whole-image case, the
// verify-only and erase-only runs, a parameter update, a load-code flow, a
// docking hand-over, each rule that chooses the image at start-up), with
// what its flash must hold when it ends with exit 0.
#pragma once

#include <cstdint>
#include <optional>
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
    // A rule that compares version numbers (V): a device that shows a readable
    // version newer than every image is never written.
    bool comparesVersions = false;
    // A firmware update that changes the flash: the second runs on a repaired
    // device, on another device and with a store that refuses writes apply.
    bool firmwareUpdate = false;
    // The first run is refused (the image does not fit the device): the
    // second run finds this older, compatible image in its place.
    std::vector<uint8_t> olderImage;
    // Rule B: a unit of another board (its description keys, its board's
    // older firmware in its flash and its board's image).
    struct OtherBoard {
        IniText hub;
        UpdateScene scene;
    };
    std::optional<OtherBoard> otherBoard;
    // Rule B: the image of the default board folder, which a run takes for a
    // device whose revision it could not read (one plugged in late).
    std::vector<uint8_t> defaultBoardImage;
    // Docking: the keys of the dock, in the runs of the whole dock only, the
    // docked unit the faults befall (from 1; 0: no docking), and the flash
    // files of the units after the first; their scenes where they differ
    // from the first unit's (another board), and the keys the faulty unit
    // keeps when it is put on the dock alone.
    IniText dock;
    uint32_t faultUnit = 0;
    std::vector<std::string> unitFlashFiles;
    std::vector<UpdateScene> unitScenes;
    IniText faultUnitHub;
    std::string FaultSection() const;
    // The scene of a docked unit (from 1); the scenario's own without docking.
    const UpdateScene& UnitScene(uint32_t unit) const;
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
