// One update at a time: the entry takes the host's update lock before the
// program touches a device or a file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/native_host.h"

namespace nuv {

// Takes the lock that guards the machine's devices (guarded empty) or the
// simulated hub's files. False when another update holds it: one line on
// errors, and the run must end at once. A lock that cannot be made is said
// on errors and the run goes on without it, as it would have before.
bool TakeUpdateLock(NativeHost& native, const std::vector<std::string>& guarded, std::ostream& errors);

// Exit code of a run that found another update running (RETURNCODETYPE applies).
uint32_t AnotherUpdateRunning(NativeHost& native);

}  // namespace nuv
