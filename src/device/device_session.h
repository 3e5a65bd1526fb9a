// The device session: what the device and protocol code may use, and nothing
// of the window. The host's device services, clock, event loop and standard
// output; the settings they read and the run-time values (the handshake may
// switch the report ID back); the loaded image, whose size decides which step
// a connection offers; the device table and what the last connection found; and the two line logs,
// which any layer may append to. The program context builds one on its frame.
#pragma once

#include "app/frame.h"
#include "app/line_log.h"
#include "app/runtime_settings.h"
#include "app/settings.h"
#include "device/device_state.h"
#include "device/device_table.h"
#include "image/image_stream.h"
#include "platform/device_services.h"
#include "platform/host.h"

namespace nuv {

struct DeviceSession {
    DeviceSession(Frame& frame, const ImageStream& loadedImage)
        : hid(frame.host.devices.hid),
          deviceTree(frame.host.devices.deviceTree),
          clock(frame.host.clock),
          loop(frame.host.loop),
          system(frame.host.system),
          settings(frame.settings),
          runtime(frame.runtime),
          image(loadedImage),
          operatorMessages(frame.operatorMessages),
          diagnosticTrace(frame.diagnosticTrace),
          report(frame.report) {}
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    HidServices& hid;
    DeviceTreeServices& deviceTree;
    Clock& clock;
    EventLoop& loop;
    SystemServices& system;
    Settings& settings;
    RuntimeSettings& runtime;
    const ImageStream& image;
    LineLog& operatorMessages;
    LineLog& diagnosticTrace;
    RunReport& report;

    DeviceTable deviceTable;
    ConnectionState connectionState = ConnectionState::NeverConnected;
    DeviceKind deviceKind;
    PageMirror pageMirror{};
    ReadFlashEcho readFlashEcho = ReadFlashEcho::Unknown;   // learnt anew at every connection
};

}  // namespace nuv
