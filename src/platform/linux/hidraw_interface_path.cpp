/*
 * Names one collection's interface: the device path alone when it has a single collection,
 * otherwise with a 1-based "#colNN" suffix.
 */
#include "platform/linux/hidraw_interface_path.h"

#include <cstdio>

namespace nuv {

std::string HidrawInterfacePath(const std::string& device, int collection, int collections) {
    if (collections <= 1) return device;
    char suffix[16];
    // Collection index 1 of 3 gives "#col02".
    std::snprintf(suffix, sizeof suffix, "#col%02d", collection + 1);
    return device + suffix;
}

}  // namespace nuv
