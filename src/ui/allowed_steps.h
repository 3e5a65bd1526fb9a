// Which manual steps the device allows, as the last connection (or a
// browsed image) found. The logic keeps this record and reads it; the window
// draws it onto the step buttons, which are never read back.
#pragma once

#include "protocol/device_modes.h"
#include "ui/form_model.h"

namespace nuv {

struct AllowedSteps {
    bool enterFlashMode = false;      // Button2: an application mode that accepts the firmware image
    bool upgradeFirmware = false;     // Button3: a flash mode
    bool upgradeParameters = false;   // Button4: an application mode that accepts the parameter image

    bool Any() const { return enterFlashMode || upgradeFirmware || upgradeParameters; }
    // The last connection found the device in an application mode, or in a flash mode.
    bool SayApplicationMode() const { return enterFlashMode && !upgradeFirmware; }
    bool SayFlashMode() const { return !enterFlashMode && upgradeFirmware; }
    bool operator==(const AllowedSteps&) const = default;
};

// What a connection's outcome allows. A rejected image size changes nothing;
// a flash mode or no connection leaves the parameter step as it was.
void RecordConnection(AllowedSteps& steps, ConnectOutcome outcome);

// Button2, Button3 and Button4 enabled as the record says.
void DrawAllowedSteps(Form1& form, const AllowedSteps& steps);

}  // namespace nuv
