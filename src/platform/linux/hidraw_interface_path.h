// A hidraw node (or a USB HID interface) carries every top-level collection
// of its report descriptor, where Windows shows each collection as an
// interface with a path of its own. The interface paths keep the Windows
// view: a device with one collection is named by its own path, a device with
// several by "<path>#colNN" for each collection (NN counted from 01, as
// Windows numbers them).
#pragma once

#include <string>

namespace nuv {

std::string HidrawInterfacePath(const std::string& device, int collection, int collections);

}  // namespace nuv
