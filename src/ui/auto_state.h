// The state of whichever automatic machine runs; both machines share it. The
// image selection and the start-up sequencer may set it so that the update
// machine starts further on. Any other value makes a tick do nothing beyond
// its "State:" lines.
#pragma once

#include <cstdint>

namespace nuv {

enum class AutoState : int32_t {
    StartSearch = 0,
    WaitForDevice = 1,
    EnterFlashMode = 2,        // update machine: the device answered in application mode
    UpdateParameters = 2,      // parameter machine: the device took the parameter image
    WaitForFlashMode = 3,
    Update = 4,                // the device answered in flash mode
    WaitForRemoval = 5,        // docking: the updated device is still attached
};

}  // namespace nuv
