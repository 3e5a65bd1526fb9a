// The two halves of the host device services, as one backend provides them.
#pragma once

#include "platform/device_tree_services.h"
#include "platform/hid_services.h"

namespace nuv {

struct DeviceServices {
    HidServices& hid;
    DeviceTreeServices& deviceTree;
};

}  // namespace nuv
