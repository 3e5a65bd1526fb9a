/*
 * Reports each refused device file once per run, through an optional writer, naming the permission
 * and the udev rule and group that would grant it.
 */
#include "platform/posix/access_refusals.h"

namespace nuv {

void AccessRefusals::Refused(const std::string& file, const std::string& permission) {
    // The file is recorded before the writer is checked. A duplicate returns early, and a file
    // refused without a writer is still counted as told.
    if (!told_.insert(file).second || !write_) return;
    write_("Access to " + file + " refused: " + permission + " permission is missing. Install the udev rule " +
           "udev/70-nuvdrav-sensorhub.rules and add the user to the group '" + kDeviceGroup +
           "' (see README), or run as root.\n");
}

}  // namespace nuv
