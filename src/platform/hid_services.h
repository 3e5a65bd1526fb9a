// The HID services: the present HID interfaces, their handles, capabilities
// and attributes, and feature reports, as the discovery and transport code
// calls them. Results and failure numbers are those of the Windows HID class
// library and SetupAPI, so the callers read them the same way on every host.
//
// For each operation: whether it blocks the calling thread, which error
// numbers its callers test, and what a backend that cannot provide it returns
// (every operation here is needed to reach a device; such a backend shows no
// interfaces, and the callers then find no device).
#pragma once

#include <cstdint>
#include <string>

#include "platform/device_service_types.h"

namespace nuv {

using DeviceHandle = uintptr_t;     // 0: no handle
using PreparsedData = uintptr_t;

struct HidCaps {
    uint16_t usagePage = 0;
    uint16_t usage = 0;
};

struct HidAttributes {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t versionNumber = 0;
};

class HidServices {
public:
    virtual ~HidServices() = default;

    // Last-error number after a failed call of this interface. Does not block.
    virtual uint32_t GetLastError() = 0;

    // The set of present HID interfaces (present | device-interface), taken at
    // this moment. Blocks while the system enumerates (milliseconds). Callers
    // test only kInvalidInfoSet. Unsupported: an empty set.
    virtual DeviceInfoSet GetInterfaceSet() = 0;
    // False: no interface at that member index. Does not block. Callers test
    // no number (a walk skips the index). Unsupported: false with 259.
    virtual bool EnumInterface(DeviceInfoSet set, uint32_t memberIndex) = 0;
    // Two-step detail read: first with no buffer for requiredSize (the call
    // fails with 122), then with a buffer of that size; path is the
    // zero-terminated device path. Does not block. Callers test requiredSize
    // (0: no path), not the number. Unsupported: false, requiredSize 0.
    virtual bool GetInterfaceDetail(DeviceInfoSet set, uint32_t memberIndex, char* pathBuffer,
                                    uint32_t bufferSize, uint32_t& requiredSize) = 0;
    // Releases a set of this interface. Does not block.
    virtual void DestroyInterfaceSet(DeviceInfoSet set) = 0;

    // No access rights, shared read/write, open existing, synchronous; 0 on
    // failure. Blocks briefly. Callers test no number (the interface is
    // skipped). Unsupported: 0.
    virtual DeviceHandle OpenDevice(const std::string& path) = 0;
    // Does not block.
    virtual void CloseDevice(DeviceHandle handle) = 0;

    // The interface's top-level usage page and usage, through its preparsed
    // data. Do not block; callers test no number (no caps, no match).
    // Unsupported: false.
    virtual bool GetPreparsedData(DeviceHandle handle, PreparsedData& data) = 0;
    virtual bool GetCaps(PreparsedData data, HidCaps& caps) = 0;
    virtual void FreePreparsedData(PreparsedData data) = 0;
    // Vendor ID, product ID and version number. Blocks briefly (a request to
    // the device's driver). Callers test no number. Unsupported: false.
    virtual bool GetAttributes(DeviceHandle handle, HidAttributes& attributes) = 0;

    // One feature report of 64 bytes, byte 0 the report ID (also on entry to
    // a get). Block until the device has taken or answered the report, or the
    // system gives up on it. On failure the callers trace the number without
    // testing it, and retry. Unsupported: false with a non-zero number.
    virtual bool SetFeature(DeviceHandle handle, const uint8_t* report, uint32_t length) = 0;
    virtual bool GetFeature(DeviceHandle handle, uint8_t* report, uint32_t length) = 0;
};

}  // namespace nuv
