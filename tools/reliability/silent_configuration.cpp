/*
 * Draws one random silent-run setup from a seed. The setup holds configuration keys at edge or
 * malformed values, one of several image layouts, a simulated device with a fault schedule or no
 * device, and extra switches. All draws share one Pick, so DrawKeys, DrawImages, DrawDevice and
 * DrawSwitches must keep their order for a seed to reproduce the same setup. Each choice adds a
 * trait line describing the setup. VirtualMsOf reads back from a run's end line how much virtual
 * time it used.
 */
#include "reliability/silent_configuration.h"

#include <cstdlib>
#include <random>

#include "reliability/fault_schedule.h"
#include "reliability/update_scene.h"

namespace nuv::reliability {

namespace {

constexpr const char* kEndAfter = "86400000";   // a virtual day; a run that reaches it did not end by itself

// Makes deterministic choices from a Mersenne Twister. Below uses a modulo, so n must not be 0,
// and From needs a non-empty vector.
class Pick {
public:
    explicit Pick(uint32_t seed) : random_(seed) {}
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(random_() % n); }
    // For example, Chance(25) is true for the 25 results 0 to 24 of Below(100).
    bool Chance(uint32_t percent) { return Below(100) < percent; }
    template <typename T>
    const T& From(const std::vector<T>& values) { return values[Below(static_cast<uint32_t>(values.size()))]; }

private:
    std::mt19937 random_;
};

// Numbers at the edges of 32 bits and of the bytes the program keeps them
// in, and, more rarely, texts the strict conversion refuses (a run then ends
// with the error's own line).
const std::vector<std::string> kNumbers = {"-2147483648", "-1", "0", "1", "2", "3", "255", "256", "65535",
                                           "2147483647", " 7 ", "0x10", "$FF"};
// Chosen in place of a listed value 2 times in 100 by DrawKeys' number lambda.
const std::vector<std::string> kMalformed = {"", "x", "2147483648", "1e3", "0x"};
constexpr uint32_t kMalformedPercent = 2;
// Keys whose value a run waits or repeats for: values up to their limits
// make a run long on purpose (MSEC at its limit waits an hour at each
// pause), so their edges stop at values that still end within a virtual
// day; above a limit the reading refuses the value. Negative values must not
// become waits of 49 days.
struct ScalingKey {
    const char* section;
    const char* key;
    std::vector<std::string> values;
};
const std::vector<ScalingKey> kScalingKeys = {
    {"DELAY", "MSEC", {"-2147483648", "-1", "0", "1", "3", "2000", "60000"}},
    {"OPTION", "MAXSTATECUNT", {"-2147483648", "-1", "0", "1", "2", "10", "100"}},
    {"DEVICE", "PROGRAMFAILRETRY", {"-2147483648", "-1", "0", "1", "5"}},
    {"OPTION", "ALLHIDCOMMANDDELAY", {"-2147483648", "-1", "0", "1", "20"}},
    {"OPTION", "WRITEFLASHDATADELAY", {"-2147483648", "-1", "0", "1", "10"}},
    {"OPTION", "MAXSCANDEVICE", {"-2147483648", "-1", "0", "1", "2", "255", "256", "257", "1000"}},
};
// Keys whose values come from the general kNumbers list.
const std::vector<std::pair<const char*, const char*>> kNumberKeys = {
    {"MESSAGE", "ENABLE"},          {"DEVICE", "MAININDEX"},
    {"DEVICE", "REMOVERESCAN"},     {"DEVICE", "CHECKSUMMODE"},
    {"DEVICE", "NEEDERASE"},        {"CLOSEAPP", "PASS"},
    {"CLOSEAPP", "FAIL"},           {"CHECKVERSION", "DONOTUPDATETHESAMEVERSION"},
    {"OPTION", "PELMORA_BCDDEVICE"}, {"OPTION", "PELMORA_DEFAULTPATCH"},
    {"OPTION", "PELMORA_UPDATEBUTTON"}, {"OPTION", "IGNORE8910"},
    {"OPTION", "NOCHECKIVT"},       {"OPTION", "NOCHECKCLOCKMATCH"},
    {"OPTION", "KILLTASK"},         {"OPTION", "RETURNCODETYPE"},
    {"OPTION", "SPECIALLYBINSIZEFOR5180"}, {"MAIN", "REPORTID"},
};
const std::vector<std::string> kHardwareIds = {
    "", "USB\\VID_1EE9&PID_5150", "USB\\VID_1EE9&PID_7085", "USB\\VID_1EE9&PID_7089", "USB\\VID_1EE9&PID_6A0C",
    "USB\\VID_1EE9&PID_5150&REV_0100", "usb\\vid_1ee9&pid_5150", "USB", "\"USB\\VID_1EE9&PID_5150\"",
    std::string(3000, 'X')};
const std::vector<std::string> kTexts = {"", "ABC", "A", "ABC1", "XYZ", "\"ABC\"", std::string(3000, 'A')};

// A number the strict conversion reads as 1.
bool MeansOne(const std::string& text) { return text == "1"; }

void DrawKeys(Pick& pick, SilentSetup& setup, IniText& config) {
    const auto number = [&](const std::vector<std::string>& values) {
        return pick.Chance(kMalformedPercent) ? pick.From(kMalformed) : pick.From(values);
    };
    // Each key is set with a 25 percent chance. A RETURNCODETYPE of exactly "1" marks the setup,
    // so SilentRunProblems later skips the result-log check.
    for (const auto& [section, key] : kNumberKeys) {
        if (!pick.Chance(25)) continue;
        const std::string value = number(kNumbers);
        config.Set(section, key, value);
        if (std::string(key) == "RETURNCODETYPE" && MeansOne(value)) setup.codesMappedToThree = true;
    }
    // Scaling keys draw from their own bounded lists, still with the 2 percent chance of a
    // malformed value.
    for (const ScalingKey& k : kScalingKeys)
        if (pick.Chance(25)) config.Set(k.section, k.key, number(k.values));
    if (pick.Chance(15)) config.Set("OPTION", "MAINTARGETPID", pick.From<std::string>({"5150", "0", "FFFFFFFF", "7085", "0x5150", "", "zz"}));
    if (pick.Chance(20)) config.Set("MAIN", "HWID", pick.From(kHardwareIds));
    if (pick.Chance(15)) config.Set("BOOT", "HWID", pick.From(kHardwareIds));
    if (pick.Chance(10)) config.Set("OPTION", "TITLENAME", pick.From(kTexts));
    // With a 20 percent chance, sets 1 to 4 numbered keys with suffixes 1 to 16. A repeated suffix
    // sets the same key again, so fewer distinct keys may result.
    const auto table = [&](const char* section, const char* key, const std::vector<std::string>& values) {
        if (!pick.Chance(20)) return;
        for (uint32_t n = pick.Below(4) + 1; n > 0; --n)
            config.Set(section, key + std::to_string(pick.Below(16) + 1), pick.From(values));
    };
    table("MAIN", "HWID", kHardwareIds);
    table("CHECKVERSION", "PROJECTNAME", kTexts);
    table("OPTION", "PELMORA_OTHERHWID", kHardwareIds);
    if (!config.Text().empty()) setup.traits.push_back("configuration keys at edge values");
}

std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Builds 1024 filler bytes behind a six-byte header: two fixed bytes, then the length and the
// address, low byte first. Length 1025 stores 0x01, 0x04 and address 0xFC00 stores 0x00, 0xFC;
// lengths 1025 and 0xFFFF exceed the block's own 1024 bytes.
std::vector<uint8_t> LoadCodeBlock(Pick& pick) {
    std::vector<uint8_t> block(1024, 0xA5);
    const uint32_t length = pick.From<uint32_t>({0, 1, 512, 1024, 1025, 0xFFFF});
    const uint32_t address = pick.From<uint32_t>({0x0, 0x1C00, 0x2000, 0xFC00, 0xFFFF});
    block[0] = 0x10;
    block[1] = 0x89;
    block[2] = static_cast<uint8_t>(length);
    block[3] = static_cast<uint8_t>(length >> 8);
    block[4] = static_cast<uint8_t>(address);
    block[5] = static_cast<uint8_t>(address >> 8);
    return block;
}

void DrawImages(Pick& pick, SilentSetup& setup, const UpdateScene& scene, uint32_t seed) {
    // Out of 100 values of n: 10 give no image, 35 one image, 8 a wrong checksum, 10 several
    // images, 7 a parameter file, 5 a load-code block, 7 a sized image, 8 board folders, 5 a /F
    // name and 5 an upper-case name.
    const uint32_t n = pick.Below(100);
    const std::string image = Text(scene.image);
    auto& files = setup.run.extraFiles;
    if (n < 10) {
        // Leaves run.image empty and adds no file.
        setup.traits.push_back("no image");
    } else if (n < 45) {
        setup.run.image = scene.image;
        setup.traits.push_back("one image");
    } else if (n < 53) {
        setup.run.image = scene.image;
        // Flips the lowest bit of the byte at 0x3000, so the scene's image must be longer than
        // 0x3000 bytes.
        setup.run.image[0x3000] ^= 0x01;
        setup.traits.push_back("image with a wrong checksum");
    } else if (n < 63) {
        // Writes 2 to 20 identical copies, named fw0.bin upward.
        const uint32_t count = pick.Below(19) + 2;
        for (uint32_t i = 0; i < count; ++i) files.emplace_back("fw" + std::to_string(i) + ".bin", image);
        setup.traits.push_back(std::to_string(count) + " images");
    } else if (n < 70) {
        setup.run.image = MakeParameterScene(seed).image;
        setup.traits.push_back("parameter file");
    } else if (n < 75) {
        setup.run.image = LoadCodeBlock(pick);
        setup.traits.push_back("load-code block");
    } else if (n < 82) {
        const uint32_t size = pick.From<uint32_t>({0, 5, 1023, 8192, 31744, 65536, 200000});
        setup.run.image.assign(size, 0x5A);
        // An empty run.image is also what the no-image band leaves, so size 0 adds an empty fw.bin
        // file to make a zero-byte image file present.
        if (size == 0) files.emplace_back("fw.bin", "");
        setup.traits.push_back("image of " + std::to_string(size) + " bytes");
    } else if (n < 90) {
        // Each folder gets a copy with a 60 percent chance, so none may be written.
        for (const char* board : {"Test_PCB/", "Old_PCB/", "New_PCB/", "No_PCB/"})
            if (pick.Chance(60)) files.emplace_back(std::string(board) + "fw.bin", image);
        setup.traits.push_back("board folders");
    } else if (n < 95) {
        setup.run.image = scene.image;
        setup.run.switches.push_back(pick.Chance(50) ? "/Ffw.bin" : "/Fother.bin");
        setup.traits.push_back("image named by /F");
    } else {
        files.emplace_back("FW.BIN", image);
        setup.traits.push_back("image with an upper-case extension");
    }
}

void DrawDevice(Pick& pick, SilentSetup& setup, const UpdateScene& scene, const FaultSchedule& schedule) {
    IniText simulation;
    simulation.Set("SIMULATION", "ENDAFTER", kEndAfter);
    // In 20 runs of 100 there is no device: the hub text holds only the simulation keys, the flash
    // stays empty, and the schedule's faults are neither applied nor listed.
    if (pick.Chance(20)) {
        simulation.Set("SIMULATION", "DEVICES", 0);
        setup.run.hubText = simulation.Text();
        setup.traits.push_back("no device");
        return;
    }
    simulation.Merge(schedule.hub);
    setup.run.hubText = HubText(scene, simulation);
    setup.run.flash = scene.flashBefore;
    setup.traits.push_back(std::string(FamilyName(scene.family)) + " device");
    for (const std::string& fault : schedule.faults) setup.traits.push_back(fault);
}

void DrawSwitches(Pick& pick, SilentSetup& setup) {
    if (pick.Chance(8)) setup.run.switches.push_back("/VF");
    if (pick.Chance(8)) setup.run.switches.push_back("/ERASE");
    // Traits list the switches from the second one on; the first is not listed.
    for (size_t i = 1; i < setup.run.switches.size(); ++i) setup.traits.push_back(setup.run.switches[i]);
}

}  // namespace

SilentSetup DrawSilentSetup(uint32_t seed) {
    SilentSetup setup;
    setup.seed = seed;
    Pick pick(seed);
    // The schedule and the scene take the seed directly, not the Pick, so they do not shift its
    // draws.
    const FaultSchedule schedule = DrawSchedule(seed);
    const UpdateScene scene = MakeScene(schedule.family, seed);
    IniText config = scene.config;
    DrawKeys(pick, setup, config);
    setup.run.configText = config.Text();
    DrawImages(pick, setup, scene, seed);
    DrawDevice(pick, setup, scene, schedule);
    DrawSwitches(pick, setup);
    return setup;
}

// An end line "... 1234 ms of virtual time" gives 1234: the last marker is found and digits are
// gathered backward from it. Returns 0 without the marker, or when no digits precede it, since
// strtoull of an empty text is 0.
uint64_t VirtualMsOf(const RunRecord& run) {
    const std::string marker = " ms of virtual time";
    const size_t end = run.endLine.rfind(marker);
    if (end == std::string::npos) return 0;
    size_t start = end;
    while (start > 0 && run.endLine[start - 1] >= '0' && run.endLine[start - 1] <= '9') --start;
    return std::strtoull(run.endLine.substr(start, end - start).c_str(), nullptr, 10);
}

}  // namespace nuv::reliability
