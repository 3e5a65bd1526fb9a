// The whole configuration reading: the command line from the first line of
// the input, DRAV.ini from the rest, read as the window's creation and the
// start-up run read it. A bad file may only be refused (InputRefused), as
// the run that reads it ends with a clear line; anything else is a fault.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/config_file.h"
#include "app/frame.h"
#include "app/input_refused.h"
#include "app/switches.h"
#include "fuzz_host.h"

namespace {

std::vector<std::string> Arguments(const std::string& line) {
    std::vector<std::string> args;
    std::istringstream words(line);
    for (std::string word; words >> word;) args.push_back(word);
    return args;
}

template <typename Read>
void ReadRefusingOnlyWithClearErrors(Read read) {
    try {
        read();
    } catch (const nuv::InputRefused&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t lineEnd = input.find('\n');
    const std::string commandLine = input.substr(0, lineEnd);
    const std::string file = lineEnd == std::string::npos ? std::string() : input.substr(lineEnd + 1);

    nuv::fuzz::FuzzHost fuzzHost(Arguments(commandLine));
    fuzzHost.files.files["/fuzz/DRAV.ini"] = file;
    nuv::Frame frame(fuzzHost.host);
    ReadRefusingOnlyWithClearErrors([&] { nuv::ReadDisplayKeys(frame); });
    ReadRefusingOnlyWithClearErrors([&] { nuv::ReadAllSettings(frame); });

    nuv::SwitchValueBuffer value{};
    const int found = nuv::FindSwitch(frame, "/F", &value);
    // The value never runs past its buffer, and its count is what was copied.
    if (found > static_cast<int>(value.size()) - 1 || value.back() != '\0') __builtin_trap();
    const int mode = frame.runtime.SwitchMode;
    if (mode < 0 || mode > 2) __builtin_trap();
    return 0;
}
