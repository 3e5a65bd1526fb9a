// The few effects an update procedure has on the window. The procedures see
// only this port, never the window; the ui implements it on Form1
// (ui/form_window_port.h).
#pragma once

#include <string>

#include "app/outcome_ending.h"
#include "protocol/device_modes.h"

namespace nuv {

// Its ending effects (system menu, close) are the EndingWindow's.
class WindowPort : public EndingWindow {
public:
    // ProgressBar1's position, 0 to 100: where the page loops' progress and
    // the parameter update's byte count go.
    virtual void SetProgress(int percent) = 0;
    // Handles the window events pending now; the parameter update's byte
    // loops pump once per byte (the page loops pump through the session).
    virtual void PumpEvents() = 0;
    // The finished step picture: Image3 hidden, Image4 shown. The caller
    // decides; with the trace on, Memo2 stands where the pictures would be.
    virtual void ShowFinishedPicture() = 0;
    // Label2, the line that names the current firmware version.
    virtual void SetVersionLine(const std::string& caption) = 0;
    // The step buttons after a connection: the hand-back reconnects, and the
    // machines read the buttons afterwards.
    virtual void ShowConnection(ConnectOutcome outcome) = 0;
    // Starts the alarm blink (Timer2), as a failed parameter update does.
    virtual void StartAlarmBlink() = 0;
    // Held for a procedure's whole run: the system is asked not to end the
    // session, since a cut write leaves the device unusable.
    virtual void HoldSessionEnd(bool held) = 0;
};

}  // namespace nuv
