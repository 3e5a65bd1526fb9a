/*
 * Runs the start-up probes that tell which device family is attached, and picks one family from
 * what they find. Each family is represented by its first row in the family table. The interfaces
 * a family's probe tries are built from that row's application and flash searches and tried
 * through ProbeInterfaces. ProbeFamilies records one finding per family, and FamilyOf turns those
 * findings into a single family by precedence, falling back to the family that has no probe.
 */
#include "protocol/family_probes.h"

#include <vector>

#include "device/device_session.h"
#include "device/discovery.h"
#include "protocol/family_traits.h"

namespace nuv {

namespace {

// All the application usages come first, with the application filter. Only ApplicationThenFlash
// adds a flash-mode usage, the first one, with the flash filter. A family whose probe is None gets
// an empty list, so ProbeFamily reports it as not found.
std::vector<WantedInterface> ProbedInterfacesOf(const FamilyTraits& traits) {
    std::vector<WantedInterface> wanted;
    if (traits.probe.interfaces == ProbedInterfaces::None) return wanted;
    for (wire::UsagePair pair : traits.application.usages) wanted.push_back({pair, traits.application.filter});
    if (traits.probe.interfaces == ProbedInterfaces::ApplicationThenFlash)
        wanted.push_back({traits.flash.usages.front(), traits.flash.filter});
    return wanted;
}

// The first row of each family, in the table's order.
std::vector<const FamilyTraits*> Families() {
    std::vector<const FamilyTraits*> families;
    for (const FamilyTraits& row : FamilyTable())
        if (families.empty() || families.back()->family != row.family) families.push_back(&row);
    return families;
}

}  // namespace

bool ProbeFamily(DeviceSession& session, wire::Family family) {
    const FamilyTraits& traits = TraitsOfFamily(family);
    const std::vector<WantedInterface> wanted = ProbedInterfacesOf(traits);
    if (wanted.empty()) return false;
    // A nonzero Ignore8910 setting cancels a finding only for rows marked offWithIgnore8910.
    return ProbeInterfaces(session, wanted) && !(traits.probe.offWithIgnore8910 && session.settings.Ignore8910 != 0);
}

ProbeResults ProbeFamilies(DeviceSession& session) {
    ProbeResults results;
    for (const FamilyTraits* traits : Families())
        results.found[static_cast<std::size_t>(traits->family)] = ProbeFamily(session, traits->family);
    return results;
}

wire::Family FamilyOf(const ProbeResults& results) {
    const FamilyTraits* chosen = nullptr;
    const FamilyTraits* fallback = nullptr;
    for (const FamilyTraits* traits : Families()) {
        if (traits->probe.interfaces == ProbedInterfaces::None) fallback = traits;
        else if (results.Found(traits->family) && (!chosen || traits->probe.precedence < chosen->probe.precedence))
            chosen = traits;
    }
    if (chosen) return chosen->family;
    return fallback ? fallback->family : wire::Family::Default;
}

}  // namespace nuv
