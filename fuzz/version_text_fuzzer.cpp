// The image selection's version texts: project names, the device's OEM
// version text and those of up to four candidate files (some shorter than
// their version field) come from the input, and the selection runs against
// a simulated device that holds the device's text. Only a refusal of an
// input (InputRefused), which ends a start-up run with a clear line, may
// leave it, and what it decides is one of the documented results.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/float_conversion.h"
#include "app/input_refused.h"
#include "fuzz_host.h"
#include "image/image_layout.h"
#include "sim/device_services_relay.h"
#include "sim/simulated_hub.h"
#include "ui/image_selection.h"
#include "ui/program.h"

namespace {

using namespace nuv;

void Check(bool holds) {
    if (!holds) __builtin_trap();
}

// A firmware file whose OEM version field holds the text, cut to `size` bytes.
std::string ImageWithText(const std::string& text, size_t size) {
    std::string image(static_cast<size_t>(kOemVersionOffset) + kOemVersionLength, '\xFF');
    image.replace(static_cast<size_t>(kOemVersionOffset), std::min(text.size(), kOemVersionLength),
                  text.substr(0, kOemVersionLength));
    if (text.size() < kOemVersionLength) image[static_cast<size_t>(kOemVersionOffset) + text.size()] = '\0';
    image.resize(size);
    return image;
}

void ConvertAlone(const std::string& text) {
    try {
        ConvertToFloat(text);
    } catch (const InputRefused&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<std::string> args;
    if (input.ConsumeIntegralInRange(0, 7) == 0) args.push_back("/F" + input.ConsumeRandomLengthString(12));

    sim::DeviceServicesRelay relay;
    fuzz::FuzzHost fuzzHost(args, relay.services());
    sim::SimulatedSensorHub hub(fuzzHost.clock);
    relay.SetTarget(hub.services());
    Program program(fuzzHost.host);

    Settings& settings = program.settings;
    const int projects = input.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < projects; ++i) settings.ProjectNames[static_cast<size_t>(i)] = input.ConsumeRandomLengthString(12);
    settings.DoNotUpdateSameVersion = input.ConsumeBool();
    program.projectIndex = input.ConsumeIntegralInRange(-1, 2);

    const std::string deviceText = input.ConsumeRandomLengthString(40);
    sim::HubConfig device = sim::DefaultHubConfig(sim::Family::Default, sim::HubMode::Application);
    const std::string flash = ImageWithText(deviceText, 0x3200);
    device.flash.assign(flash.begin(), flash.end());
    if (input.ConsumeBool()) hub.AddDevice(device);
    ConvertAlone(deviceText);

    const int candidates = input.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < candidates; ++i) {
        const std::string text = input.ConsumeRandomLengthString(40);
        const size_t length = input.ConsumeBool() ? 0x3120 : input.ConsumeIntegralInRange<size_t>(0, 0x3120);
        fuzzHost.files.files["/fuzz/" + std::string(1, static_cast<char>('a' + i)) + ".bin"] = ImageWithText(text, length);
        ConvertAlone(text);
    }

    try {
        const ImageSelection selection = SelectUpdateImage(program);
        Check(selection.versionDecision >= -1 && selection.versionDecision <= 1);
        Check(selection.listedCount >= 0 && selection.listedCount <= kCandidateSlots);
        if (selection.result == SelectionResult::Chosen)
            Check(fuzzHost.files.files.count(CandidatePath(selection, 0)) == 1 || !args.empty());
        Check(program.projectIndex >= -1 && program.projectIndex < static_cast<int32_t>(settings.ProjectNames.size()));
    } catch (const InputRefused&) {
    }
    return 0;
}
