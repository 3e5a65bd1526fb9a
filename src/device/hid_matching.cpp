/*
 * Decides whether an open HID interface has the wanted top-level usage pair and, where asked, the
 * configured product ID, tracing what it reads and noting the matched device's IDs in the run
 * report.
 */
#include <cstdio>

#include "device/device_session.h"
#include "device/discovery.h"
#include "wire/wire_format.h"

namespace nuv {

namespace {

// Always returns true so callers can return its result as the match; the IDs are kept only when
// the attributes were read.
bool NoteMatched(DeviceSession& session, const HidAttributes& attributes, bool attributesRead) {
    DeviceFacts& device = session.report.device;
    device.matched = true;
    if (attributesRead) {
        device.vendorId = attributes.vendorId;
        device.productId = attributes.productId;
        device.versionNumber = attributes.versionNumber;
    }
    return true;
}

}  // namespace

bool MatchHidDevice(DeviceSession& session, DeviceHandle handle, wire::UsagePair wanted, ProductIdFilter filter) {
    HidServices& services = session.hid;
    LineLog& trace = session.diagnosticTrace;
    PreparsedData preparsed = 0;
    if (!services.GetPreparsedData(handle, preparsed)) return false;
    HidCaps caps;
    const bool capsRead = services.GetCaps(preparsed, caps);
    // Freed before the comparison so no path out past this point leaves the preparsed data held.
    services.FreePreparsedData(preparsed);
    if (!capsRead || caps.usagePage != wanted.usagePage || caps.usage != wanted.usage) return false;

    char line[64];
    std::snprintf(line, sizeof line, "%04X , %04X", caps.usagePage, caps.usage);
    trace.Append(line);
    HidAttributes attributes;
    const bool attributesRead = services.GetAttributes(handle, attributes);
    if (attributesRead) {
        std::snprintf(line, sizeof line, "%04X  %04X  %04X", attributes.vendorId, attributes.productId,
                      attributes.versionNumber);
        trace.Append(line);
    }

    const int32_t wantedPid = session.settings.MainTargetPID;
    // The product ID is checked only when MAINTARGETPID is nonzero and the filter applies; unread
    // attributes then fail the match, after the usage lines were already traced.
    if (wantedPid == 0 || filter == ProductIdFilter::None) return NoteMatched(session, attributes, attributesRead);
    if (attributesRead && attributes.productId == wantedPid) {
        trace.Append("Found the device with MainTargetPID");
        return NoteMatched(session, attributes, attributesRead);
    }
    return false;
}

}  // namespace nuv
