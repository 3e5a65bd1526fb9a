// The simulated-device description reader over any content: every input is
// read into a description or refused with one line naming the file.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "sim/hub_description.h"

namespace {

// Flash files are read when the description is; an input may not make the
// fuzzer read files of the machine it runs on.
bool NamesAFlashFile(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text.find("FLASHFILE") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    if (NamesAFlashFile(content)) return -1;
    const std::string file = "/nonexistent-fuzz-folder/hub.ini";
    nuv::sim::HubDescription description;
    std::string error;
    if (nuv::sim::ReadHubDescription(file, content, description, error)) {
        if (!error.empty()) __builtin_trap();
    } else if (error.find(file) == std::string::npos) {
        __builtin_trap();   // a refusal names the file
    }
    return 0;
}
