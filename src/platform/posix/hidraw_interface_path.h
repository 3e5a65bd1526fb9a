// A hidraw node carries every top-level collection of its USB interface,
// where Windows shows each collection as an interface with a path of its own.
// The interface paths keep the Windows view: a node with one collection is
// named by its node path, a node with several by "<node>#colNN" for each
// collection (NN counted from 01, as Windows numbers them).
#pragma once

#include <string>

namespace nuv {

std::string HidrawInterfacePath(const std::string& node, int collection, int collections);

struct HidrawInterfaceRef {
    std::string node;
    int collection = 0;   // counted from 0
};

// The node and collection an interface path names; a path without the
// suffix names the node's first collection.
HidrawInterfaceRef ParseHidrawInterfacePath(const std::string& path);

}  // namespace nuv
