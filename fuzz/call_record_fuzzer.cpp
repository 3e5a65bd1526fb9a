// A device-services record from outside (a customer's --record file,
// replayed with REPLAY= at a desk): any text is read into a record or
// refused with one line naming its line; a record that is read answers a
// whole silent run, which ends by itself with a documented exit code.
#include <cstdint>
#include <string>

#include "app/outcome_table.h"
#include "entry/simulated_run.h"
#include "fuzz_host.h"
#include "image/image_layout.h"
#include "sim/call_record.h"
#include "sim/device_services_relay.h"
#include "sim/replay_services.h"
#include "ui/program.h"

namespace {

using namespace nuv;

void Check(bool holds) {
    if (!holds) __builtin_trap();
}

// An image the program takes up, so that the run reaches the device's flash.
std::string UpdateImage() {
    std::string image(129024, '\xFF');
    image.replace(static_cast<size_t>(kOemVersionOffset), 7, "ABC1.10");
    image[static_cast<size_t>(kOemVersionOffset) + 7] = '\0';
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    sim::CallRecord record;
    std::string error;
    if (!sim::ParseCallRecord(text, record, error)) {
        Check(error.rfind("line ", 0) == 0);
        return 0;
    }
    sim::DeviceServicesRelay relay;
    fuzz::FuzzHost fuzzHost({"/S"}, relay.services());
    sim::ReplayServices replay(record, "r.txt", fuzzHost.clock);
    relay.SetTarget(replay.services());
    fuzzHost.files.files["/fuzz/fw.bin"] = UpdateImage();
    Program program(fuzzHost.host);
    constexpr uint32_t kOneHour = 3600000;
    SimulatedRunEnd end = RunOnVirtualClock(program, fuzzHost.loop, kOneHour);
    end = EndOfReplay(program, replay.replay(), std::move(end));
    Check(FindOutcome(end.exitCode) != nullptr);
    Check(end.line.rfind("simulation: ", 0) == 0);
    return 0;
}
