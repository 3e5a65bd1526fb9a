// SetupAPI's answers for the hosts that keep their device sets themselves
// (the Linux services, the simulated hub), so that each answers a walk and a
// two-step read the same way. Each returns 0 or the error number to fail with.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/device_service_types.h"

namespace nuv {

// A member of a kept set: 6 for a set that is not there, 259 past its end.
template <typename Member>
uint32_t MemberError(const std::map<DeviceInfoSet, std::vector<Member>>& sets, DeviceInfoSet set,
                     uint32_t memberIndex) {
    const auto it = sets.find(set);
    if (it == sets.end()) return kErrorInvalidHandle;
    return memberIndex < it->second.size() ? 0 : kErrorNoMoreItems;
}

// A two-step read: requiredSize is always set; the bytes go only into a
// buffer that holds them all, else 122.
inline uint32_t CopyWhole(const void* bytes, size_t size, void* buffer, uint32_t bufferSize,
                          uint32_t& requiredSize) {
    requiredSize = static_cast<uint32_t>(size);
    if (buffer == nullptr || bufferSize < requiredSize) return kErrorInsufficientBuffer;
    std::memcpy(buffer, bytes, size);
    return 0;
}

// A device path with its terminating zero.
inline uint32_t CopyPath(const std::string& path, char* buffer, uint32_t bufferSize, uint32_t& requiredSize) {
    return CopyWhole(path.c_str(), path.size() + 1, buffer, bufferSize, requiredSize);
}

// A list of texts as the registry's multi-string: each ended by a zero, one more zero at the end.
inline std::vector<uint8_t> MultiString(const std::vector<std::string>& texts) {
    std::vector<uint8_t> bytes;
    for (const std::string& text : texts) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    }
    bytes.push_back(0);
    return bytes;
}

}  // namespace nuv
