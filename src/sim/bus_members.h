// What the bus shows the service emulations: its HID interfaces and its
// device nodes, each as the system lists it at one moment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/device_tree_services.h"
#include "platform/hid_services.h"

namespace nuv::sim {

struct Endpoint {
    bool hub = false;            // a simulated sensor hub, or another HID interface
    int index = 0;               // into the hubs or the other interfaces
    uint32_t incarnation = 0;    // of the hub's interface when it was listed
    std::string path;
    HidCaps caps;
    HidAttributes attributes;
    bool openFails = false, capsFail = false, attributesFail = false;
};

enum class NodeKind { System, HubUsb, HubHid };

struct NodeMember {
    NodeKind kind = NodeKind::System;
    int index = 0;               // into the system nodes or the hubs
    uint32_t incarnation = 0;
    DevInst devInst = 0;
    std::vector<std::string> ids;
};

}  // namespace nuv::sim
