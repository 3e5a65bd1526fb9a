// --record=FILE and REPLAY=FILE through the entry: what a run writes, what a
// replay of it comes to, and what is refused before anything happens.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/exit_code.h"
#include "e2e/e2e_images.h"
#include "entry/program_options.h"
#include "entry/run_record.h"
#include "platform/temp_folder.h"
#include "platform/virtual/virtual_host.h"

namespace nuv {
namespace {

// Gives the entry a virtual host that works in the given folder, with the arguments and device
// services the entry passes in; update locking is never attempted and always answers with a
// default result.
struct FakeNativeHost : NativeHost {
    FakeNativeHost(const std::string& folder, std::vector<std::string> args, std::optional<DeviceServices> devices)
        : virtualHost(folder, std::move(args), devices) {}
    Host& host() override { return virtualHost.host; }
    UpdateLockResult LockUpdates(const std::vector<std::string>&) override { return {}; }
    VirtualHost virtualHost;
};

// Every Run builds fresh hosts over the same temporary folder, so files one run writes (flash,
// records) are there for the next; only standard error is kept for checks.
struct Rig {
    testing::TempFolder folder;
    std::string errors;

    uint32_t Run(std::vector<std::string> args) {
        std::ostringstream out, err;
        // The factory receives the arguments and optional device services the entry settles on,
        // and each host it makes works in this rig's folder; standard output is collected but
        // dropped.
        const uint32_t code = RunWithProgramOptions(
            std::move(args),
            [this](std::vector<std::string> a, std::optional<DeviceServices> devices) {
                return std::make_unique<FakeNativeHost>(folder.path(), std::move(a), devices);
            },
            out, err);
        // Overwritten on each call, so it always holds only the latest run's standard error.
        errors = err.str();
        return code;
    }
    // Drops one trailing newline, then takes the text after the last newline left: "a\nb\n"
    // becomes "a\nb", the newline at index 1 gives "b"; text with no newline comes back whole, and
    // empty text comes back empty.
    std::string LastLine() const {
        std::string text = errors;
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
    }
};

// A device that fails now and then.
const std::string kHub = "[DEVICE1]\nFAILEVERY=7\n";

// Recording changes nothing; the replay ends alike, and recording the replay
// writes the same record: an update of a device that fails now and then, and
// one whose stuck page keeps the procedure running until ENDAFTER cuts it
// off, which ends the record too.
TEST(RunRecord, ReplayOfARecordedRunEndsAlike) {
    const struct {
        const char* name;
        std::string config;       // DRAV.ini
        std::string simulation;   // keys of [SIMULATION], for both runs
        std::string device;       // keys of [DEVICE1]
        uint32_t exitCode;
    } cases[] = {
        {"failing transfers", "", "", "FAILEVERY=7\n", 0},
        {"cut at ENDAFTER", "[DEVICE]\nPROGRAMFAILRETRY=100\n", "ENDAFTER=15000\n", "STUCKPAGES=0x3000\n", 40},
    };
    // The device starts with an older flash made from the same image, so each run has an update to
    // do.
    const testing::Bytes image = testing::Firmware("SH1.10");
    const testing::Bytes flash = testing::OldFlash(image, "SH1.05");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.folder.MakeFolder("sim");
        rig.folder.Write("fw.bin", std::string(image.begin(), image.end()));
        if (!c.config.empty()) rig.folder.Write("DRAV.ini", c.config);
        const std::string hub = rig.folder.Write(
            "sim/hub.ini", "[SIMULATION]\n" + c.simulation + "[DEVICE1]\nFLASHFILE=hub.img\n" + c.device);
        // The flash file is rewritten before every run so the plain run, the recorded run and the
        // replay all start from the same old flash; without it a later run would find the device
        // already updated.
        auto run = [&](const std::string& description, const std::string& record) {
            rig.folder.Write("sim/hub.img", std::string(flash.begin(), flash.end()));
            std::vector<std::string> args{"/S", "--simulate=" + description, "--virtual-time"};
            if (!record.empty()) args.push_back("--record=" + rig.folder.Path(record));
            return rig.Run(args);
        };
        // The plain run's exit code and last error line are the baseline that recording and replay
        // must match.
        EXPECT_EQ(run(hub, ""), c.exitCode) << rig.errors;
        const std::string plainEnd = rig.LastLine();

        EXPECT_EQ(run(hub, "sim/r.txt"), c.exitCode);
        EXPECT_EQ(rig.LastLine(), plainEnd);
        const std::string record = rig.folder.Read("sim/r.txt");
        // The record must hold at least one HID GetFeature call and finish with the END line,
        // including the case that ENDAFTER cuts off.
        EXPECT_NE(record.find(" hid GetFeature "), std::string::npos) << record;
        EXPECT_EQ(record.substr(record.size() - 4), "END\n");

        // REPLAY names r.txt beside the description in sim, and the same simulation keys are
        // repeated, so ENDAFTER stops the replay at the same point.
        const std::string replay =
            rig.folder.Write("sim/replay.ini", "[SIMULATION]\nREPLAY=r.txt\n" + c.simulation);
        EXPECT_EQ(run(replay, "sim/again.txt"), c.exitCode);
        EXPECT_EQ(rig.LastLine(), plainEnd) << rig.errors;
        // Recording the replay must give the first record byte for byte, which shows the replay
        // answered every call as the devices did.
        EXPECT_EQ(rig.folder.Read("sim/again.txt"), record);
    }
}

// The machine's own devices are recorded as well.
TEST(RunRecord, RunOnTheMachinesDevicesIsRecorded) {
    Rig rig;
    // Without --simulate the run uses the machine's own devices, and with no image in the folder
    // it ends with 34, as a silent run does when there is no image.
    EXPECT_EQ(rig.Run({"/S", "--record=" + rig.folder.Path("r.txt")}), 34u);
    const std::string record = rig.folder.Read("r.txt");
    // rfind with position 0 only matches at the start, so this checks that the record begins with
    // its header line.
    EXPECT_EQ(record.rfind("; NUVDravFlasher device-services record 1\n", 0), 0u) << record;
    EXPECT_EQ(record.substr(record.size() - 4), "END\n");
}

// A window whose session end the test brings about.
struct SessionEndView : WindowView {
    // Each method does nothing except AttachSessionEnd, which keeps the callback so the test can
    // end the session itself by calling it.
    void Attach(Describe) override {}
    void ShowErrorMessage(const std::string&) override {}
    std::optional<std::string> ChooseFile(const std::string&) override { return std::nullopt; }
    bool OnScreen() const override { return false; }
    void AttachSessionEnd(std::function<void()> attached) override { ending = std::move(attached); }
    void HoldSessionEnd(const std::string&) override {}
    void ReleaseSessionEnd() override {}
    std::function<void()> ending;
};

// The system may end the process once the session's end is handled: what
// the record holds is written out by then.
TEST(RunRecord, SessionEndWritesTheRecordOut) {
    testing::TempFolder folder;
    VirtualHost machine(folder.path());
    SessionEndView view;
    machine.host.window = &view;
    std::ostringstream errors;
    // The record wraps the machine's host, and calls made through record.host() are recorded; the
    // check below shows such a call has not reached the file yet.
    RunRecord record(folder.Path("r.txt"), machine.host, sim::RecordClock::Virtual, errors);
    record.host().devices.hid.GetInterfaceSet();
    EXPECT_EQ(folder.Read("r.txt"), "");
    bool handled = false;
    // The handler is attached through the record's window, so calling the view's callback must
    // both run it and leave the recorded GetInterfaceSet call in the file.
    record.host().window->AttachSessionEnd([&] { handled = true; });
    view.ending();
    EXPECT_TRUE(handled);
    EXPECT_NE(folder.Read("r.txt").find(" hid GetInterfaceSet = 1\n"), std::string::npos) << folder.Read("r.txt");
}

TEST(RunRecord, RecordThatCannotBeWrittenLeavesTheOutcomeAlone) {
    Rig rig;
    rig.folder.MakeFolder("sim");
    const std::string hub = rig.folder.Write("sim/hub.ini", kHub);
    const uint32_t plain = rig.Run({"/S", "--simulate=" + hub, "--virtual-time"});
    const std::string plainEnd = rig.LastLine();
    // The folder "none" is never created, so the record file cannot be opened.
    const std::string record = rig.folder.Path("none/r.txt");
    EXPECT_EQ(rig.Run({"/S", "--simulate=" + hub, "--virtual-time", "--record=" + record}), plain);
    EXPECT_EQ(rig.LastLine(), plainEnd);
    // The failure must be the first line on standard error while the exit code and final line stay
    // those of the plain run.
    EXPECT_EQ(rig.errors.rfind("record: \"" + record + "\" cannot be written (", 0), 0u) << rig.errors;
}

// Each case must be refused with kOptionsRefused, and standard error must hold exactly the one
// expected line, so nothing from a run may appear.
TEST(RunRecord, RefusedBeforeTheRun) {
    const struct {
        const char* name;
        std::string hub;                  // sim/hub.ini
        std::vector<std::string> args;    // after /S and --simulate
        std::string line;                 // {} stands for the folder
    } cases[] = {
        {"record over the configuration", kHub, {"--virtual-time", "--record={}DRAV.ini"},
         "--record={}DRAV.ini is the configuration file"},
        {"record over an image", kHub, {"--virtual-time", "--record={}fw.bin"},
         "--record={}fw.bin is an update image candidate"},
        {"record over the flash", "[DEVICE1]\nFLASHFILE=hub.img\n", {"--virtual-time", "--record={}sim/hub.img"},
         "--record={}sim/hub.img is named by [DEVICE1] FLASHFILE"},
        {"record over the description", kHub, {"--virtual-time", "--record={}sim/hub.ini"},
         "--record={}sim/hub.ini is the simulated-device description"},
        {"report over an image", kHub, {"--virtual-time", "--report={}Test_PCB/fw.bin"},
         "--report={}Test_PCB/fw.bin is an update image candidate"},
        {"report over the record", kHub, {"--virtual-time", "--record={}r.txt", "--report={}./r.txt"},
         "--report={}./r.txt is the --record file"},
        {"report over the record replayed", "[SIMULATION]\nREPLAY=r.txt\n", {"--virtual-time", "--report={}sim/r.txt"},
         "--report={}sim/r.txt is the record REPLAY answers from"},
        {"report's scratch file is the record", kHub,
         {"--virtual-time", "--record={}r.json.partial", "--report={}r.json"},
         "--report={}r.json writes {}r.json.partial first, which is the --record file"},
        {"record into a folder", kHub, {"--virtual-time", "--record={}sim"}, "--record={}sim is not a file"},
        {"replay on real time", "[SIMULATION]\nREPLAY=r.txt\n", {},
         "Simulated device description \"{}sim/hub.ini\": [SIMULATION] REPLAY needs --virtual-time"},
        {"replay of no record", "[SIMULATION]\nREPLAY=hub.ini\n", {"--virtual-time"},
         "Simulated device description \"{}sim/hub.ini\": [SIMULATION] REPLAY=hub.ini is no device-services "
         "record: line 1 does not begin with a tick"},
        {"replay of nothing", "[SIMULATION]\nREPLAY=none.txt\n", {"--virtual-time"},
         "Simulated device description \"{}sim/hub.ini\": [SIMULATION] REPLAY=none.txt cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.folder.MakeFolder("sim");
        // A minimal record is always present, so cases naming REPLAY=r.txt find a readable one;
        // the "no record" case instead points REPLAY at hub.ini, whose first line "[SIMULATION]"
        // is not a tick.
        rig.folder.Write("sim/r.txt", "0 START\n");
        const std::string hub = rig.folder.Write("sim/hub.ini", c.hub);
        auto placed = [&](std::string text) {
            // Replaces every "{}" in the text with the folder path, for both the arguments and the
            // expected line.
            for (size_t at; (at = text.find("{}")) != std::string::npos;) text.replace(at, 2, rig.folder.path());
            return text;
        };
        // The "replay on real time" case adds no arguments, so --virtual-time is missing and
        // REPLAY is refused.
        std::vector<std::string> args{"/S", "--simulate=" + hub};
        for (const std::string& arg : c.args) args.push_back(placed(arg));
        EXPECT_EQ(rig.Run(args), exit_codes::kOptionsRefused);
        EXPECT_EQ(rig.errors, placed(c.line) + "\n");
    }
}

}  // namespace
}  // namespace nuv
