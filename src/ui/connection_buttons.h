// The hidden step buttons double as the record of what the last connection
// found; the automatic machines read them.
#pragma once

#include "protocol/device_modes.h"
#include "ui/form_model.h"

namespace nuv {

// Applies a connection's outcome to Button2, Button3, Button4 and GroupBox4.
// A rejected image size leaves them as they were.
void ShowConnection(Form1& form, ConnectOutcome outcome);

}  // namespace nuv
