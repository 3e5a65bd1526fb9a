/*
 * Turns a seed into a fault schedule by drawing from one Mersenne Twister in a fixed order. It
 * draws the device family first, then transfer, data and device faults, the starting state and
 * configuration keys. The family's update range gives rough request counts, so faults addressed by
 * occurrence or transfer land within the update. Builder writes hub keys under the device or
 * simulation section, numbers rules FAULT1, FAULT2 and so on, records configuration keys, and
 * notes a few words per fault drawn. HubText and ConfigText render a scene with extra keys into
 * the files a run reads.
 */
#include "reliability/fault_schedule.h"

#include <random>

#include "reliability/program_run.h"

namespace nuv::reliability {

namespace {

const char* kDevice = "DEVICE1";

// Draws from the standard Mersenne Twister with plain arithmetic, so a seed
// gives the same schedule with every standard library.
class Draw {
public:
    explicit Draw(uint32_t seed) : random_(seed) {}
    // Maps a raw output into [low, high] by remainder. Between(1, 100) spans 100 values, so
    // Chance(20) is true for 20 of them.
    uint32_t Between(uint32_t low, uint32_t high) { return low + static_cast<uint32_t>(random_() % (high - low + 1)); }
    bool Chance(uint32_t percent) { return Between(1, 100) <= percent; }

private:
    std::mt19937 random_;
};

DeviceFamily DrawFamily(Draw& draw) {
    // Cumulative bounds over 1 to 100 give, out of 100, Default 45, DdVariant 10, FF85 15,
    // FF89Class0 10, FF89Class1 10 and FF52 10.
    const uint32_t n = draw.Between(1, 100);
    if (n <= 45) return DeviceFamily::Default;
    if (n <= 55) return DeviceFamily::DdVariant;
    if (n <= 70) return DeviceFamily::FF85;
    if (n <= 80) return DeviceFamily::FF89Class0;
    if (n <= 90) return DeviceFamily::FF89Class1;
    return DeviceFamily::FF52;
}

// Rough counts of one update's requests, to aim the faults addressed by
// request and by transfer at something that happens.
struct RequestCounts {
    uint32_t pages;
    uint32_t loads;
    uint32_t flashReads;
    uint32_t transfers;
};

RequestCounts CountsOf(const FlashRange& range) {
    RequestCounts counts;
    const uint32_t bytes = range.end - range.start;
    // For a 2048-byte range this gives 2 pages, 36 loads, (2048 + 55) / 56 + 40 = 77 flash reads,
    // and 44 + 154 + 200 = 398 transfers.
    counts.pages = bytes / 1024;
    counts.loads = counts.pages * 18;
    counts.flashReads = (bytes + 55) / 56 + 40;
    counts.transfers = counts.pages * 22 + counts.flashReads * 2 + 200;
    return counts;
}

class Builder {
public:
    Builder(FaultSchedule& schedule, Draw& draw) : s_(schedule), draw_(draw) {}

    void Device(const char* key, const std::string& value) { s_.hub.Set(kDevice, key, value); }
    void Device(const char* key, uint32_t value) { s_.hub.Set(kDevice, key, int64_t{value}); }
    void Simulation(const char* key, uint32_t value) { s_.hub.Set("SIMULATION", key, int64_t{value}); }
    // Rules are numbered in the order they are added, FAULT1 first, so each drawn rule gets its
    // own key.
    void Rule(const std::string& rule) { Device(("FAULT" + std::to_string(++rules_)).c_str(), rule); }
    void Config(const char* section, const char* key, uint32_t value) { s_.config.Set(section, key, int64_t{value}); }
    void Fault(const std::string& words) { s_.faults.push_back(words); }
    std::string Nth(uint32_t count) {
        std::string occurrence = "#";
        // An occurrence reference such as "#3", drawn from 1 to count.
        return occurrence += std::to_string(draw_.Between(1, count));
    }
    void MaybeReplug() {
        // Half the time REPLUGAFTER is set, drawn from 200 to 6000, which costs one more draw.
        if (draw_.Chance(50)) Device("REPLUGAFTER", draw_.Between(200, 6000));
    }

private:
    FaultSchedule& s_;
    Draw& draw_;
    int rules_ = 0;
};

void DrawTransferFaults(Builder& b, Draw& d, const RequestCounts& n) {
    if (d.Chance(20)) {
        b.Device("FAILRATE", d.Between(1, 10));
        b.Device("SEED", d.Between(1, 1000000));
        b.Fault("transfer failure rate");
    }
    if (d.Chance(8)) {
        b.Device("FAILEVERY", d.Between(2, 30));
        b.Fault("every n-th transfer fails");
    }
    if (d.Chance(20)) {
        // The burst may start at any transfer up to the estimated count.
        b.Device("FAILBURSTAT", d.Between(1, n.transfers));
        b.Device("FAILBURSTLENGTH", d.Between(2, 30));
        b.Fault("failure burst");
    }
}

void DrawDataFaults(Builder& b, Draw& d, const RequestCounts& n, const FlashRange& range) {
    if (d.Chance(10)) {
        b.Device("WRONGCHECKSUMEVERY", d.Between(1, 60));
        b.Fault("wrong page sums");
    }
    if (d.Chance(10)) {
        b.Rule("CHECKSUM " + b.Nth(n.pages) + " WRONG");
        b.Fault("one wrong page sum");
    }
    // Picks the start address of a whole page in the range, formatted by Hex. A range starting at
    // 0x4000 with 3 pages gives one of 0x4000, 0x4400 or 0x4800.
    const auto page = [&] { return Hex(range.start + 1024 * d.Between(0, n.pages - 1)); };
    if (d.Chance(5)) {
        b.Device("STUCKPAGES", page());
        b.Fault("stuck page");
    }
    if (d.Chance(12)) {
        // The occurrence span runs from #1 to #1, #2 or #3, drawn at random.
        b.Rule("PROGRAM @" + page() + " #1-" + std::to_string(d.Between(1, 3)) + " IGNORE");
        b.Fault("transient page");
    }
    if (d.Chance(5)) {
        b.Rule("ERASE #1 IGNORE");
        b.Fault("erase not taken");
    }
    if (d.Chance(10)) {
        b.Rule("READFLASH " + b.Nth(n.flashReads) + " CORRUPT");
        b.Fault("corrupted read");
    }
    if (d.Chance(8)) {
        b.Rule("LOAD " + b.Nth(n.loads) + " CORRUPT");
        b.Fault("corrupted load");
    }
    if (d.Chance(5)) {
        b.Rule("READFLASH " + b.Nth(n.flashReads) + " STALE");
        b.Fault("stale read");
    }
}

void DrawDeviceFaults(Builder& b, Draw& d, const RequestCounts& n) {
    if (d.Chance(12)) {
        b.Device("ERASETIME", d.Between(1, 40));
        b.Device("PROGRAMTIME", d.Between(0, 12));
        b.Device("WHILEBUSY", d.Chance(50) ? "IGNORE" : "FAIL");
        b.Fault("busy device");
    }
    if (d.Chance(4)) {
        b.Device("NOFLASHENTRY", 1);
        b.Fault("mode request ignored");
    }
    if (d.Chance(4)) {
        b.Rule("FLASHENTRY TOOK");
        b.Fault("mode request took, transfer failed");
    }
    if (d.Chance(8)) {
        b.Device("FLASHENTRYDELAY", d.Between(0, 12000));
        b.Fault("slow mode switch");
    }
    if (d.Chance(5)) {
        b.Device("NORETURN", 1);
        b.Fault("does not come back");
    }
    if (d.Chance(12)) {
        // When drawn, the return mode is FLASH 65 times in 100 and IMAGE otherwise.
        b.Device("RETURNMODE", d.Chance(65) ? "FLASH" : "IMAGE");
        b.Fault("comes back in flash mode");
    }
    if (d.Chance(5)) {
        b.Device("RETURNDELAY", d.Between(0, 12000));
        b.Fault("slow return");
    }
    if (d.Chance(4)) {
        b.Rule("FINISH FAIL");
        b.Fault("finishing request lost");
    }
    if (d.Chance(10)) {
        // Each of the three unplug faults calls MaybeReplug, so REPLUGAFTER can be set by more
        // than one of them.
        b.Device("UNPLUGAFTER", d.Between(1, n.transfers));
        b.MaybeReplug();
        b.Fault("unplugged at a transfer");
    }
    if (d.Chance(4)) {
        b.Rule("PROGRAM " + b.Nth(n.pages) + " UNPLUG");
        b.MaybeReplug();
        b.Fault("unplugged while programming");
    }
    if (d.Chance(3)) {
        b.Device("UNPLUGTIME", d.Between(1000, 120000));
        b.MaybeReplug();
        b.Fault("unplugged at a time");
    }
}

void DrawStart(Builder& b, Draw& d) {
    if (d.Chance(10)) {
        b.Device("MODE", "FLASH");
        b.Fault("starts in flash mode");
    }
    if (d.Chance(4)) {
        b.Device("ARRIVEAFTER", d.Between(500, 15000));
        b.Fault("arrives late");
    }
    // Latency is switched on without a fault entry, so it shows neither in the faults list nor in
    // the campaign's faults table.
    if (d.Chance(20)) b.Simulation("LATENCY", 1);
}

void DrawConfig(Builder& b, Draw& d) {
    // Configuration keys add no fault words either; they are visible only in the configuration
    // text.
    if (d.Chance(50)) b.Config("DEVICE", "PROGRAMFAILRETRY", d.Between(0, 3));
    if (d.Chance(8)) b.Config("DEVICE", "NEEDERASE", 0);
    if (d.Chance(20)) b.Config("DEVICE", "REMOVERESCAN", 0);
    if (d.Chance(25)) b.Config("DELAY", "MSEC", d.Between(0, 4000));
    if (d.Chance(25)) b.Config("OPTION", "MAXSTATECUNT", d.Between(2, 15));
    if (d.Chance(15)) b.Config("MESSAGE", "ENABLE", 1);
    if (d.Chance(6)) b.Config("OPTION", "ALLHIDCOMMANDDELAY", d.Between(1, 5));
    if (d.Chance(4)) b.Config("OPTION", "WRITEFLASHDATADELAY", d.Between(1, 3));
}

}  // namespace

FaultSchedule DrawSchedule(uint32_t seed) {
    FaultSchedule schedule;
    schedule.seed = seed;
    Draw draw(seed);
    schedule.family = DrawFamily(draw);
    const FlashRange range = UpdateRangeOf(schedule.family);
    const RequestCounts counts = CountsOf(range);
    Builder builder(schedule, draw);
    // The draw functions take from one generator in this fixed order, and a value is drawn only
    // when its chance hits. Inserting, removing or reordering any draw changes every later draw
    // for the same seed, so printed replay seeds would no longer reproduce their runs.
    DrawTransferFaults(builder, draw, counts);
    DrawDataFaults(builder, draw, counts, range);
    DrawDeviceFaults(builder, draw, counts);
    DrawStart(builder, draw);
    DrawConfig(builder, draw);
    return schedule;
}

std::string HubText(const UpdateScene& scene, const IniText& extra) {
    IniText text;
    text.Set("DEVICE1", "FLASHFILE", kFlashFile);
    text.Merge(scene.device);
    // Merging the extra keys last is what puts them over the scene's.
    text.Merge(extra);
    return text.Text();
}

std::string ConfigText(const UpdateScene& scene, const IniText& extra) {
    // The scene's configuration is copied, so merging the extras leaves the scene unchanged.
    IniText text = scene.config;
    text.Merge(extra);
    return text.Text();
}

}  // namespace nuv::reliability
