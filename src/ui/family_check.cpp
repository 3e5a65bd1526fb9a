/*
 * Decides from MainHWid whether the default family applies. For any other ID it probes the device
 * and stores the family it finds in the session.
 */
#include "ui/family_check.h"

#include "protocol/family_probes.h"
#include "ui/program.h"

namespace nuv {

namespace {

// Characters from the 18th on; a text too short gives fewer of them.
std::string ProductIdCharacters(const std::string& hardwareId, std::size_t count) {
    // Index 17: in USB\VID_1EE9&PID_5150 this is the "5" that begins 5150.
    constexpr std::size_t kFirst = 17;
    return hardwareId.size() > kFirst ? hardwareId.substr(kFirst, count) : std::string();
}

}  // namespace

bool MainHWidIsFamily51(const std::string& hardwareId) { return ProductIdCharacters(hardwareId, 2) == "51"; }

void CheckFamily(Program& program) {
    const std::string& id = program.runtime.MainHWid;
    if (MainHWidIsFamily51(id) || ProductIdCharacters(id, 4) == "6A0C") return;
    program.diagnosticTrace.Append("MainHWid is not 51xx");
    // The stored family stays in the session for later runs.
    program.session.deviceKind.family = FamilyOf(ProbeFamilies(program.session));
    program.form.Label1.caption = "Detach and attach Tablet PC then retry";
}

}  // namespace nuv
