// The end of the user's session reaches the window, shown or hidden by "/S"
// (Windows: WM_QUERYENDSESSION, WM_ENDSESSION). While a procedure runs the
// session's end is refused; when the session ends all the same, the window
// closes at once, or after the procedure, which nothing may cut off.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "entry/entry.h"
#include "image/image_layout.h"
#include "platform/observed_event_loop.h"
#include "ui/form_create.h"
#include "ui/recording_view.h"
#include "ui/sequencer_rig.h"

namespace nuv {
namespace {

using testing::FirmwareImage;
using testing::RecordingView;
using testing::TempFolder;

constexpr const char* kReason = "Firmware update in progress";

// A program beside its image whose view hears the session end at the first
// moment `when` holds, among the moments a window handles its messages.
struct SessionEndRig {
    using Moment = std::function<bool(SessionEndRig&)>;

    SessionEndRig(std::vector<std::string> args, Moment moment)
        : sim(folder.path(), std::move(args)),
          when(std::move(moment)),
          loop(sim.virtualHost.loop, [this] { Observe(); }),
          host{sim.host().clock, loop,         sim.host().profiles, sim.host().records,
               sim.host().system, sim.host().files, sim.host().devices, sim.host().args,
               sim.host().exeDir, sim.host().workDir, &view},
          program(host) {}

    void Observe() {
        if (ended || !when(*this)) return;
        ended = true;
        heldAtEnd = view.held;
        ASSERT_TRUE(view.sessionEnding);
        view.sessionEnding();
        closedAtOnce = program.form.closed;
        if (reportFolder != nullptr) reportAtEnd = reportFolder->Read("report.json");
    }
    size_t Requests(sim::RequestKind kind) {
        const auto entries = sim.hub.traffic().Successful(sim::Direction::Set);
        return static_cast<size_t>(std::count_if(entries.begin(), entries.end(),
                                                 [kind](const sim::TrafficEntry& e) { return e.request.kind == kind; }));
    }
    uint32_t now() { return sim.virtualHost.clock.TickCount(); }

    TempFolder folder;
    sim::SimulatedHost sim;
    RecordingView view;
    Moment when;
    ObservedEventLoop loop;
    Host host;
    Program program;
    bool ended = false;
    bool closedAtOnce = false;
    std::string heldAtEnd;
    const TempFolder* reportFolder = nullptr;   // where --report puts report.json, if given
    std::string reportAtEnd;                    // that file as the session's end left it
};

bool FlashHolds(const std::vector<uint8_t>& flash, const std::vector<uint8_t>& image) {
    for (size_t at = kBootRegionSize; at < image.size(); ++at) {
        if (at >= kVersionCopySlotOffset && at <= kVersionCopySlotLast) continue;
        if (flash[at] != image[at]) return false;
    }
    return true;
}

TEST(SessionEnd, ClosesAtOnceOrAfterTheProcedureNeverCuttingIt) {
    using sim::RequestKind;
    const struct {
        const char* name;
        std::vector<std::string> args;
        bool device;
        SessionEndRig::Moment moment;
        uint32_t exitCode;
        bool duringProcedure;
    } cases[] = {
        {"waiting for the device", {"/S"}, false, [](SessionEndRig& r) { return r.now() >= 5000; }, 40, false},
        {"waiting for the device, window shown", {}, false, [](SessionEndRig& r) { return r.now() >= 5000; }, 40,
         false},
        {"during the mode switch", {"/S"}, true,
         [](SessionEndRig& r) { return r.Requests(RequestKind::FlashEntry) > 0; }, 40, false},
        {"during programming", {"/S"}, true,
         [](SessionEndRig& r) { return r.Requests(RequestKind::ProgramPage) > 0; }, 0, true},
        {"during the hand-back", {"/S"}, true,
         [](SessionEndRig& r) { return r.Requests(RequestKind::FinishFlash) > 0; }, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionEndRig r(c.args, c.moment);
        r.folder.Write("DRAV.ini", "[MESSAGE]\nENABLE=1\n");
        const std::vector<uint8_t> image = FirmwareImage("ABC1.10");
        r.folder.Write("fw.bin", std::string(image.begin(), image.end()));
        const sim::HubConfig old = testing::OldDeviceFor(image, "ABC1.05");
        if (c.device) r.sim.hub.AddDevice(old);
        r.sim.virtualHost.loop.SetTimeLimit(3600000);

        EXPECT_EQ(RunProgram(r.program), c.exitCode);

        ASSERT_TRUE(r.ended) << "the session never ended";
        EXPECT_EQ(r.closedAtOnce, !c.duringProcedure);
        EXPECT_EQ(r.sim.virtualHost.loop.ending(), LoopEnding::Closed);
        // The system's query is refused exactly while a procedure runs.
        EXPECT_EQ(r.heldAtEnd, c.duringProcedure ? kReason : "");
        EXPECT_EQ(r.view.holds,
                  c.duringProcedure ? (std::vector<std::string>{kReason, ""}) : std::vector<std::string>{});
        EXPECT_TRUE(r.view.SessionMayEnd());
        // The close handler ran: the trace saved, the keep-awake request ended.
        EXPECT_TRUE(r.folder.Exists("Mesaage.log"));
        EXPECT_EQ(r.sim.virtualHost.system.executionStates.back(), kKeepAwakeEnd);
        if (c.device) {
            EXPECT_EQ(FlashHolds(r.sim.hub.device(0).flash(), image), c.duringProcedure);
            EXPECT_EQ(r.Requests(RequestKind::EraseBlocks) > 0, c.duringProcedure) << "no update begun after the end";
        }
        const bool said = r.sim.virtualHost.system.stderrText.find("The session ended while an update was running") !=
                          std::string::npos;
        EXPECT_EQ(said, c.duringProcedure);
    }
}

// The system may end the process right after the session's end is
// handled: the run report is already written then, saying what is known.
// A run that goes on (its procedure finishing) replaces it with its outcome.
TEST(SessionEnd, LeavesTheRunReportBeforeTheSystemMayEndTheProcess) {
    const struct {
        const char* name;
        bool device;
        SessionEndRig::Moment moment;
        uint32_t codeAtEnd;
        uint32_t finalCode;
    } cases[] = {
        {"waiting for the device", false, [](SessionEndRig& r) { return r.now() >= 5000; }, 40, 40},
        {"during programming", true,
         [](SessionEndRig& r) { return r.Requests(sim::RequestKind::ProgramPage) > 0; }, 40, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder place;
        SessionEndRig r({"/S", "--report=" + place.Path("report.json")}, c.moment);
        const std::vector<uint8_t> image = FirmwareImage("ABC1.10");
        r.folder.Write("fw.bin", std::string(image.begin(), image.end()));
        if (c.device) r.sim.hub.AddDevice(testing::OldDeviceFor(image, "ABC1.05"));
        r.sim.virtualHost.loop.SetTimeLimit(3600000);
        r.reportFolder = &place;

        EXPECT_EQ(RunProgram(r.program), c.finalCode);

        ASSERT_TRUE(r.ended);
        EXPECT_NE(r.reportAtEnd.find("\"processExitCode\": " + std::to_string(c.codeAtEnd)), std::string::npos)
            << r.reportAtEnd;
        EXPECT_NE(place.Read("report.json").find("\"processExitCode\": " + std::to_string(c.finalCode)),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace nuv
