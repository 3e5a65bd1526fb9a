#include "reliability/sweep_scenarios.h"

#include <algorithm>
#include <utility>

#include "app/exit_code.h"

#include "reliability/fault_schedule.h"
#include "reliability/request_sites.h"

namespace nuv::reliability {

namespace {

constexpr uint32_t kSeed = 17;
constexpr uint32_t kReadChunk = 56;
constexpr uint32_t kPage = 1024;
const char* const kDevice = "DEVICE1";

std::string Bytes(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

SweepScenario Scenario(std::string key, std::string name, UpdateScene scene) {
    SweepScenario s;
    s.key = std::move(key);
    s.name = std::move(name);
    s.scene = std::move(scene);
    // A device that is plugged in again, or comes back, starts as its boot
    // code decides: its application firmware when its application area holds one.
    s.hub.Set(kDevice, "RETURNMODE", "IMAGE");
    s.setup.image = s.scene.image;
    return s;
}

SweepScenario Update(const char* key, const char* name, DeviceFamily family) {
    SweepScenario s = Scenario(key, name, MakeScene(family, kSeed, ImageShape::WithFilledAreas));
    s.firmwareUpdate = true;
    return s;
}

// A unit of another board: the same boot code, its board's older firmware,
// and its board's image, which would pass the checks on the scene's device too.
UpdateScene OtherBoardScene(const UpdateScene& scene) {
    const std::vector<uint8_t> old = MakeImageSharingBoot(scene, kSeed + 2, kSceneDeviceVersion);
    const std::vector<uint8_t> image = MakeImageSharingBoot(scene, kSeed + 1, kSceneImageVersion);
    return SceneOnDevice(scene, image, FlashAfterUpdate(scene.family, scene.flashBefore, old));
}

// The read-back request the sweep takes as the middle of the read-back: one
// inside a filled area right after another there (request_sites.h).
uint32_t MiddleReadInFilledArea(const UpdateScene& scene) {
    std::vector<uint32_t> reads;
    for (uint32_t at = scene.changeStart + kReadChunk; at + kReadChunk <= scene.changeEnd; at += kReadChunk)
        if (ReadInFilledArea(scene, at) && ReadInFilledArea(scene, at - kReadChunk)) reads.push_back(at);
    return reads[reads.size() / 2];
}

// "/VF" on a device that holds the image, and on one that holds it but for
// one byte gone bad in the zero-filled table: a verify must find that byte.
std::vector<SweepScenario> VerifyOnly() {
    UpdateScene holds = MakeScene(DeviceFamily::Default, kSeed, ImageShape::WithFilledAreas);
    UpdateScene badByte = holds;
    holds.flashBefore = holds.flashAfter;
    const uint32_t bad = MiddleReadInFilledArea(holds) + 10;
    badByte.flashBefore = holds.flashAfter;
    badByte.flashBefore[bad] = static_cast<uint8_t>(~badByte.flashBefore[bad]);
    badByte.flashAfter = holds.flashAfter;   // what an exit 0 would claim
    std::vector<SweepScenario> list;
    for (auto* scene : {&holds, &badByte}) {
        scene->changeStart = scene->changeEnd = 0;   // a verify changes nothing
        const bool held = scene == &holds;
        list.push_back(Scenario(held ? "verify-held" : "verify-bad-byte",
                                held ? "/VF, the image held" : "/VF, one byte of it gone bad", *scene));
        list.back().setup.switches = {"/S", "/VF"};
    }
    list.back().cleanExit = exit_codes::kUpdateFailed;
    return list;
}

// "/ERASE": the update's blocks are erased, nothing is written.
SweepScenario EraseOnly() {
    UpdateScene scene = MakeScene(DeviceFamily::Default, kSeed, ImageShape::WithFilledAreas);
    const uint32_t end = scene.changeStart + (scene.changeEnd - scene.changeStart + kPage - 1) / kPage * kPage;
    scene.flashAfter = scene.flashBefore;
    std::fill(scene.flashAfter.begin() + scene.changeStart, scene.flashAfter.begin() + end, 0xFF);
    scene.changeEnd = end;
    SweepScenario s = Scenario("erase", "/ERASE", scene);
    s.setup.switches = {"/S", "/ERASE"};
    return s;
}

// The start-up rules that choose the image, each on a default-family update.
std::vector<SweepScenario> StartUpRules() {
    const std::vector<uint8_t> other = MakeScene(DeviceFamily::Default, kSeed + 1).image;
    std::vector<SweepScenario> list;

    SweepScenario f = Update("rule-f", "rule F (/F name)", DeviceFamily::Default);
    f.setup.switches = {"/S", "/F" + std::string(kImageFile)};
    f.setup.extraFiles = {{"other.bin", Bytes(other)}};
    list.push_back(std::move(f));

    SweepScenario v = Update("rule-v", "rule V (PROJECTNAME1)", DeviceFamily::Default);
    v.setup.configText = "[CHECKVERSION]\nPROJECTNAME1=ABC\n";
    v.versionRule = true;
    v.comparesVersions = true;
    list.push_back(std::move(v));

    SweepScenario b = Update("rule-b", "rule B (PELMORA_BCDDEVICE board folder)", DeviceFamily::Default);
    b.setup.configText = "[OPTION]\nPELMORA_BCDDEVICE=1\n";
    // The other board's image shares the boot code: taken for the wrong unit, it would pass every check.
    const UpdateScene newBoard = OtherBoardScene(b.scene);
    b.setup.extraFiles = {{"Old_PCB/fw.bin", Bytes(b.scene.image)}, {"New_PCB/other.bin", Bytes(newBoard.image)}};
    b.setup.image.clear();   // only in its board folder
    IniText revision;
    revision.Set(kDevice, "REV", Hex(0x0200));
    b.otherBoard = SweepScenario::OtherBoard{revision, newBoard};
    b.defaultBoardImage = newBoard.image;   // PELMORA_DEFAULTPATCH's built-in 1: New_PCB
    list.push_back(std::move(b));

    SweepScenario s = Update("rule-s", "rule S (DONOTUPDATETHESAMEVERSION)", DeviceFamily::Default);
    s.setup.configText = "[CHECKVERSION]\nDONOTUPDATETHESAMEVERSION=1\n";
    s.versionRule = true;
    list.push_back(std::move(s));
    return list;
}

// Rule V with an image the device refuses (another product's vector table):
// the user then puts an older, compatible image in its place.
SweepScenario RefusedUnderRuleV() {
    const UpdateScene device = MakeScene(DeviceFamily::Default, kSeed, ImageShape::WithFilledAreas);
    const std::vector<uint8_t> misfit = MakeScene(DeviceFamily::Default, kSeed + 3, ImageShape::WithFilledAreas).image;
    SweepScenario v = Scenario("rule-v-refused", "rule V, an image the device refuses",
                               SceneOnDevice(device, misfit, device.flashBefore));
    v.setup.configText = "[CHECKVERSION]\nPROJECTNAME1=ABC\n";
    v.versionRule = true;
    v.comparesVersions = true;
    v.cleanExit = exit_codes::kVectorTableMismatch;
    v.olderImage = MakeScene(DeviceFamily::Default, kSeed, ImageShape::WithFilledAreas, "ABC1.07").image;
    return v;
}

// Docking: a unit is updated, taken away, and the next one docked; the
// faults befall the second unit, whose update starts with the hand-over:
// the start-up run again and the connection to the unit just docked.
SweepScenario Docking() {
    SweepScenario s = Update("docking", "docking hand-over (second unit)", DeviceFamily::Default);
    s.setup.configText = "[DEVICE]\nDOCKINGBURN=1\n";
    s.hub.Set("DEVICE1", "DOCKREMOVEAFTER", int64_t{5000});
    s.hub.Set("DEVICE1", "DOCKNEXTAFTER", int64_t{3000});
    // Long enough for a unit whose every read fails all its tries, and a docking machine never ends.
    s.hub.Set("SIMULATION", "ENDAFTER", int64_t{400000});
    s.dock.Set("DEVICE1", "DOCKUNITS", int64_t{2});
    s.dock.Set("DEVICE1.UNIT2", "FLASHFILE", "unit2.img");
    s.unitFlashFiles = {"unit2.img"};
    s.faultUnit = 2;
    s.firmwareUpdate = false;   // the second runs on other devices are those of a single device
    return s;
}

// Docking under rule B: the first unit shows its board's revision, the
// second none, so its image comes from the default board folder; the faults
// befall the second unit.
SweepScenario DockingBoards() {
    SweepScenario s = Docking();
    s.key = "docking-rule-b";
    s.name = "docking, rule B, unit of another board";
    s.setup.configText += "[OPTION]\nPELMORA_BCDDEVICE=1\nPELMORA_DEFAULTPATCH=1\n";
    const UpdateScene newBoard = OtherBoardScene(s.scene);
    s.setup.extraFiles = {{"Old_PCB/fw.bin", Bytes(s.scene.image)}, {"New_PCB/fw.bin", Bytes(newBoard.image)}};
    s.setup.image.clear();
    s.unitScenes = {newBoard};
    s.dock.Set("DEVICE1.UNIT2", "REV", Hex(0));
    s.faultUnitHub.Set(kDevice, "REV", Hex(0));
    return s;
}

}  // namespace

std::string SweepScenario::FaultSection() const {
    return faultUnit > 1 ? "DEVICE1.UNIT" + std::to_string(faultUnit) : "DEVICE1";
}

const UpdateScene& SweepScenario::UnitScene(uint32_t unit) const {
    return unit >= 2 && unit - 2 < unitScenes.size() ? unitScenes[unit - 2] : scene;
}

std::vector<SweepScenario> SweepScenarios() {
    std::vector<SweepScenario> list = {
        Update("default", "default family", DeviceFamily::Default),
        Update("dd-variant", "DD variant (whole image)", DeviceFamily::DdVariant),
        Update("ff85", "FF85", DeviceFamily::FF85),
        Update("ff89-class-0", "FF89 chip class 0", DeviceFamily::FF89Class0),
        Update("ff89-class-1", "FF89 chip class 1 (whole image)", DeviceFamily::FF89Class1),
        Update("ff52", "FF52 (whole image)", DeviceFamily::FF52),
    };
    for (SweepScenario& s : VerifyOnly()) list.push_back(std::move(s));
    list.push_back(EraseOnly());
    list.push_back(Scenario("parameters", "parameter update", MakeParameterScene(kSeed)));
    list.push_back(Scenario("load-code", "load-code flow (FF89)", MakeLoadCodeScene(kSeed)));
    for (SweepScenario& s : StartUpRules()) list.push_back(std::move(s));
    list.push_back(RefusedUnderRuleV());
    list.push_back(Docking());
    list.push_back(DockingBoards());
    for (SweepScenario& s : list) {
        // The scene's configuration keys go before the scenario's own.
        const std::string sceneConfig = ConfigText(s.scene, {});
        s.setup.configText = sceneConfig + s.setup.configText;
    }
    return list;
}

const SweepScenario* FindScenario(const std::vector<SweepScenario>& scenarios, const std::string& key) {
    for (const SweepScenario& s : scenarios)
        if (s.key == key) return &s;
    return nullptr;
}

std::string ScenarioHubText(const SweepScenario& scenario, const IniText& extra) {
    IniText keys = scenario.hub;
    keys.Merge(extra);
    return HubText(scenario.scene, keys);
}

RunSetup ScenarioRun(const SweepScenario& scenario, const IniText& extraHub, std::vector<uint8_t> flash,
                     bool withDock) {
    RunSetup setup = scenario.setup;
    IniText keys;
    if (withDock) keys = scenario.dock;
    keys.Merge(extraHub);
    setup.hubText = ScenarioHubText(scenario, keys);
    setup.flash = std::move(flash);
    if (withDock)
        for (size_t i = 0; i < scenario.unitFlashFiles.size(); ++i)
            setup.extraFiles.emplace_back(scenario.unitFlashFiles[i],
                                          Bytes(scenario.UnitScene(static_cast<uint32_t>(i) + 2).flashBefore));
    return setup;
}

}  // namespace nuv::reliability
