/*
 * Updates the step record from a connection outcome and copies it onto the three step buttons.
 */
#include "ui/allowed_steps.h"

namespace nuv {

void RecordConnection(AllowedSteps& steps, ConnectOutcome outcome) {
    switch (outcome) {
        // After an accepted parameter image only the parameter step is open, so SayApplicationMode
        // and SayFlashMode are both false.
        case ConnectOutcome::FirmwareAccepted: steps = {true, false, false}; break;
        case ConnectOutcome::ParameterAccepted: steps = {false, false, true}; break;
        case ConnectOutcome::SizeRejected: break;
        // The parameter step is kept as it was, so SayFlashMode holds whatever it was.
        case ConnectOutcome::FlashMode:
            steps.enterFlashMode = false;
            steps.upgradeFirmware = true;
            break;
        case ConnectOutcome::NotConnected:
            steps.enterFlashMode = false;
            steps.upgradeFirmware = false;
            break;
    }
}

void DrawAllowedSteps(Form1& form, const AllowedSteps& steps) {
    form.Button2.enabled = steps.enterFlashMode;
    form.Button3.enabled = steps.upgradeFirmware;
    form.Button4.enabled = steps.upgradeParameters;
}

}  // namespace nuv
