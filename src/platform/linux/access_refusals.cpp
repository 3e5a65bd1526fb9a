/*
 * Builds the operator's lines for a refused device file or an unreachable sensor hub, and writes
 * each through the writer only the first time its key is seen. The key joins the fields with
 * newlines, so the same file in a new device appearance (another instance) is told again.
 */
#include "platform/linux/access_refusals.h"

namespace nuv {

std::string AccessRefusals::RuleAdvice() {
    return std::string("Install the udev rule udev/70-nuvdrav-sensorhub.rules (see README): it gives the sensor ") +
           "hub's device files to the desktop's user and to the group '" + kDeviceGroup +
           "', its `authorized` attribute to the group; or run as root.";
}

void AccessRefusals::Refused(const std::string& file, const std::string& permission, const std::string& instance) {
    if (!First(file + '\n' + instance)) return;
    write_("Access to " + file + " refused: " + permission + " permission is missing. " + RuleAdvice() + "\n");
}

void AccessRefusals::Unreachable(const std::string& node, int interfaceNumber, const std::string& heldBy,
                                 const std::string& missing, const std::string& instance) {
    // The interface number is part of the key, so two unreachable interfaces of one node each get
    // their own line.
    if (!First(node + '\n' + instance + '\n' + std::to_string(interfaceNumber))) return;
    write_("The sensor hub on " + node + " (USB interface " + std::to_string(interfaceNumber) +
           ") is held by the kernel driver " + heldBy + ", which gives it no hidraw node, and cannot be reached " +
           "past the driver: " + missing + "\n");
}

}  // namespace nuv
