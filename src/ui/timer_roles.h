// The window's five timers by what they drive. The form, the event dispatch
// and the renderers keep the designed names (Timer1 to Timer5); the logic
// uses these.
#pragma once

#include "ui/form_model.h"

namespace nuv {

constexpr TimerId kUpdateMachineTimer = kTimer1;
constexpr TimerId kAlarmBlinkTimer = kTimer2;
constexpr TimerId kParameterMachineTimer = kTimer3;
constexpr TimerId kStartupSequencerTimer = kTimer4;
constexpr TimerId kWarningBlinkTimer = kTimer5;   // alternates the two warning pictures

}  // namespace nuv
