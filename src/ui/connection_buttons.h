// A connection's outcome shown in the window: what it allows recorded and
// drawn on the step buttons, and the parameter step's group moved into view
// or out of it.
#pragma once

#include "protocol/device_modes.h"
#include "ui/allowed_steps.h"
#include "ui/form_model.h"

namespace nuv {

// A rejected image size leaves the record and the window as they were.
void ShowConnection(AllowedSteps& steps, Form1& form, ConnectOutcome outcome);

}  // namespace nuv
