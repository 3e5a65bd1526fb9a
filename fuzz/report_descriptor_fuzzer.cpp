// Report descriptors as the kernel hands them over in sysfs or a device
// sends them: any bytes. Besides the sanitizers: no more collections than
// bytes, and a descriptor cut short lists a prefix of what the whole lists
// (an item after the cut never changes one before it).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/linux/report_descriptor.h"

namespace {

void Check(bool holds) {
    if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using nuv::TopLevelCollection;
    const std::vector<uint8_t> whole(data, data + size);
    const std::vector<TopLevelCollection> all = nuv::TopLevelCollections(whole.data(), whole.size());
    Check(all.size() <= size);
    // Copies of exactly the cut size, so that a read past the end is caught.
    for (const size_t cut : {size / 2, size > 0 ? size - 1 : 0}) {
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        const std::vector<TopLevelCollection> some = nuv::TopLevelCollections(part.data(), part.size());
        Check(some.size() <= all.size());
        for (size_t i = 0; i < some.size(); ++i) Check(some[i] == all[i]);
    }
    return 0;
}
