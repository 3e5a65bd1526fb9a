// The profile-file reader over any bytes: a section, a key and a default
// taken from the front of the input, the file's content from the rest.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "platform/ini_profile_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(64);
    const std::string key = input.ConsumeRandomLengthString(64);
    const std::string defaultText = input.ConsumeRandomLengthString(64);
    const std::string content = input.ConsumeRemainingBytesAsString();

    const std::string value = nuv::LookUpProfileString(content, section, key, defaultText);
    // What Windows hands back fits its 2048-byte buffer and ends at the first zero byte.
    if (value.size() > 2047 || value.find('\0') != std::string::npos) __builtin_trap();
    nuv::IsReadableProfile(content);
    return 0;
}
