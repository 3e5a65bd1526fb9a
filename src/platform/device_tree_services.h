// The device-tree services: the present device nodes of all classes, their
// hardware IDs, removal of a node and a rescan of the whole tree, as the
// device-manager maintenance calls them (SetupAPI and the Configuration
// Manager on Windows, with their results and failure numbers).
//
// For each operation: whether it blocks the calling thread, which error
// numbers its callers test, and what a backend without a device tree
// returns. Every operation may be left unsupported: the maintenance then
// reports its failure lines and the update goes on without removal or
// rescan, and a revision lookup finds nothing.
#pragma once

#include <cstdint>

#include "platform/device_service_types.h"

namespace nuv {

using DevInst = uint32_t;
using CmMachine = uintptr_t;

constexpr uint32_t kCrSuccess = 0;
constexpr uint32_t kCmReenumerateRetryInstallation = 2;

// One member of a set of present device nodes.
struct DeviceInfoData {
    uint32_t devInst = 0;
    uintptr_t reserved = 0;   // the backend's own reference to the member
};

class DeviceTreeServices {
public:
    virtual ~DeviceTreeServices() = default;

    // Last-error number after a failed call of this interface. Does not block.
    virtual uint32_t GetLastError() = 0;

    // The set of all present device nodes of all classes, taken at this
    // moment. Blocks while the system enumerates. Callers test only
    // kInvalidInfoSet. Unsupported: kInvalidInfoSet.
    virtual DeviceInfoSet GetDeviceSet() = 0;
    // False ends a walk; callers test 259 (the normal end) against any other
    // number (an error). Does not block. Unsupported: false with 259.
    virtual bool EnumDevice(DeviceInfoSet set, uint32_t memberIndex, DeviceInfoData& member) = 0;
    // The hardware-ID property: a list of zero-terminated strings ended by an
    // empty one. Callers test 122 (buffer too small: requiredSize is set, ask
    // again with that size) and 13 (the node has no hardware IDs); any other
    // number is an error. Does not block. Unsupported: false with 13.
    virtual bool GetHardwareIds(DeviceInfoSet set, const DeviceInfoData& member, uint8_t* buffer,
                                uint32_t bufferSize, uint32_t& requiredSize) = 0;
    // Removes the node from the tree. Blocks until the system has removed it
    // (drivers unloaded). Callers test no number. Unsupported: false.
    virtual bool RemoveDevice(DeviceInfoSet set, const DeviceInfoData& member) = 0;
    // Releases a set of this interface. Does not block.
    virtual void DestroyDeviceSet(DeviceInfoSet set) = 0;

    // A rescan of the whole tree: connect to the local machine, locate the
    // root node, re-enumerate it (retry installation), disconnect. Each
    // returns kCrSuccess (0) on success; callers test nothing else. The
    // re-enumeration blocks until the system has walked the tree (seconds);
    // the others do not block. Unsupported: any non-zero result.
    virtual uint32_t CmConnectMachine(CmMachine& machine) = 0;
    virtual uint32_t CmLocateRootNode(DevInst& root, CmMachine machine) = 0;
    virtual uint32_t CmReenumerateDevNode(DevInst node, uint32_t flags, CmMachine machine) = 0;
    virtual uint32_t CmDisconnectMachine(CmMachine machine) = 0;
};

}  // namespace nuv
