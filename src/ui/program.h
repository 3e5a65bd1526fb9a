// The program context: all process-wide state, created by the entry (or a
// test) and passed by reference to the window's handlers. It is the frame
// with the loaded image, the device session, the state of the automatic
// machines and the window on top, and it hands the procedures their context.
#pragma once

#include <cstdint>
#include <functional>

#include "app/frame.h"
#include "device/device_session.h"
#include "image/image_stream.h"
#include "platform/host.h"
#include "procedures/procedure_context.h"
#include "ui/allowed_steps.h"
#include "ui/auto_state.h"
#include "ui/blink_timers.h"
#include "ui/form_model.h"
#include "ui/form_window_port.h"
#include "ui/procedure_entries.h"

namespace nuv {

struct Program : Frame {
    explicit Program(Host& h) : Frame(h) { operatorMessages.Append("Initialization ..."); }

    ImageStream imageStream;
    DeviceSession session{*this, imageStream};
    AutoState autoState = AutoState::StartSearch;
    int32_t stateCount = 0;          // ticks spent in the current waiting state
    int32_t ctrlHeld = 0;            // 1 while the CTRL key is down
    int32_t projectIndex = -1;       // the project name the last version comparison found
    AllowedSteps allowedSteps;       // what the last connection allows, drawn on the step buttons
    bool unitHandedBack = false;     // the last update's hand-back found the unit in its application firmware
    AlarmBlinkPhase alarmBlinkPhase = AlarmBlinkPhase::SkyBlue;
    bool startupRunActive = false;   // a start-up sequencer run is in progress
    int handlerDepth = 0;            // window handlers running now, nested through waits
    bool closePending = false;       // a close asked for inside a handler, done between handlers
    int closesAwaitingProcedure = 0; // close requests that arrived while a procedure ran (each waits for its end)
    Form1 form;
    FormWindowPort window{*this};
    ProcedureContext procedures{*this, session, imageStream, window};
    ProcedureEntries procedureEntries;
    // Runs once the session's end is handled, before the system may end the
    // process: the entry writes what must outlive it (the run report).
    std::function<void()> afterSessionEnd;
};

}  // namespace nuv
