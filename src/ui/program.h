// The program context: all process-wide state, created by the entry (or a
// test) and passed by reference to the program's procedures.
#pragma once

#include <cstdint>

#include "app/frame.h"
#include "device/device_session.h"
#include "image/image_stream.h"
#include "platform/host.h"
#include "ui/form_model.h"

namespace nuv {

struct Program : Frame {
    explicit Program(Host& h) : Frame(h) { operatorMessages.Append("Initialization ..."); }

    ImageStream imageStream;
    DeviceSession session{*this, imageStream};
    int32_t AutoState = 0;
    int32_t StateCount = 0;
    int32_t CtrlHeld = 0;
    int32_t ProjectIndex = 0;
    Form1 form;
    bool StartupRunActive = false;   // a start-up sequencer run is in progress
};

}  // namespace nuv
