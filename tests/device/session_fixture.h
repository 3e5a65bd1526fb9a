// A device session without a window: on a virtual host with no devices
// (SessionFixture), or on one whose devices are a simulated hub on the same
// clock (SimSession). Both line logs start empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/frame.h"
#include "device/device_session.h"
#include "image/image_stream.h"
#include "platform/virtual/virtual_host.h"
#include "sim/simulated_host.h"

namespace nuv::testing {

struct SessionFixture {
    explicit SessionFixture(std::vector<std::string> args = {}, uint32_t startTick = 0)
        : virtualHost("./", std::move(args), std::nullopt, startTick) {}

    VirtualHost virtualHost;
    Frame frame{virtualHost.host};
    ImageStream image;
    DeviceSession session{frame, image};
};

struct SimSession {
    explicit SimSession(std::vector<std::string> args = {}, uint32_t startTick = 0)
        : rig("./", std::move(args), startTick), hub(rig.hub) {}

    std::vector<std::string>& trace() { return frame.diagnosticTrace.lines; }
    std::vector<std::string>& messages() { return frame.operatorMessages.lines; }
    uint32_t now() { return rig.virtualHost.clock.TickCount(); }

    sim::SimulatedHost rig;
    sim::SimulatedSensorHub& hub;
    Frame frame{rig.host()};
    ImageStream image;
    DeviceSession session{frame, image};
};

}  // namespace nuv::testing
