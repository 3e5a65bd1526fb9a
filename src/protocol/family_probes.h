// The start-up probes that tell the device family, and the one precedence
// that decides between several families found at once.
#pragma once

#include <array>

#include "device/device_state.h"
#include "wire/wire_format.h"

namespace nuv {

struct DeviceSession;

// Which families' probes found their family.
struct ProbeResults {
    std::array<bool, wire::kFamilyCount> found{};
    bool Found(wire::Family family) const { return found[static_cast<std::size_t>(family)]; }
};

// Whether the family's probe finds it: its interfaces, tried on each
// interface in turn; the default family has none and is never found.
bool ProbeFamily(DeviceSession& session, wire::Family family);
// Every family's probe, in the table's order (each writes its own trace lines).
ProbeResults ProbeFamilies(DeviceSession& session);
// The family found with the lowest precedence; the default family when none was found.
wire::Family FamilyOf(const ProbeResults& results);

}  // namespace nuv
