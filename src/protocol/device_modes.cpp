#include "protocol/device_modes.h"

#include <algorithm>
#include <array>
#include <string>

#include "device/device_session.h"
#include "device/discovery.h"
#include "device/feature_transport.h"
#include "protocol/family_traits.h"
#include "protocol/request_route.h"
#include "wire/wire_format.h"

namespace nuv {

namespace {

constexpr uint32_t kSearchPauseMs = 100;
constexpr uint32_t kHandshakeStepMs = 100;
constexpr int64_t kParameterImageSize = 1024;

bool Matched(const DeviceSession& session) { return session.deviceTable.MatchedCount > 0; }

// A plain pause, every handle closed, then the mode's interfaces opened, the
// next only while nothing matched. VariantDD changes only when the search
// comes to the DD usage.
void SearchMode(DeviceSession& session, const ModeSearch& search) {
    session.clock.Sleep(kSearchPauseMs);
    CloseAllDevices(session);
    const auto usages = search.usages;
    for (std::size_t i = 0; i < usages.size() && (i == 0 || !Matched(session)); ++i) {
        const bool variantDD = usages[i] == kVariantDDUsage;
        if (variantDD) session.deviceKind.VariantDD = false;
        OpenMatchingDevices(session, usages[i], search.filter);
        if (variantDD && Matched(session)) session.deviceKind.VariantDD = true;
    }
}

ConnectOutcome CheckImageSize(const DeviceSession& session, const AcceptedSizes& rule) {
    const int64_t size = session.image.Size();
    const int64_t limit = int64_t{session.settings.SpecialBinSizeKb} * 1024;
    if (rule.firmwareFromLimit && size >= limit) return ConnectOutcome::FirmwareAccepted;
    if (rule.parameterImage && size == kParameterImageSize) return ConnectOutcome::ParameterAccepted;
    const auto& sizes = rule.firmwareSizes;
    if (std::find(sizes.begin(), sizes.end(), size) != sizes.end()) return ConnectOutcome::FirmwareAccepted;
    return ConnectOutcome::SizeRejected;
}

// The family whose application mode the mode is; the first of those whose
// flash mode it is (families that share a flash mode search it alike).
const FamilyTraits* ApplicationModeOf(DeviceMode mode) {
    for (const FamilyTraits& row : FamilyTable())
        if (row.application.mode == mode) return &row;
    return nullptr;
}
const FamilyTraits* FlashModeOf(DeviceMode mode) {
    for (const FamilyTraits& row : FamilyTable())
        if (row.flash.mode == mode) return &row;
    return nullptr;
}

ConnectOutcome AcceptApplicationDevice(DeviceSession& session, const FamilyTraits& family) {
    if (!DeviceHandshake(session, true) && session.runtime.ReportId != wire::kFixedReportId) {
        // Some firmware answers only on the fixed ID; keep it until the settings are read again.
        session.runtime.ReportId = wire::kFixedReportId;
        // The connection stands on the interface match; the handshake only greets.
        static_cast<void>(DeviceHandshake(session, true));
    }
    const ConnectOutcome outcome = CheckImageSize(session, family.sizes);
    if (outcome == ConnectOutcome::SizeRejected) session.diagnosticTrace.Append("Bin file size is not support!!");
    session.connectionState = ConnectionState::Application;
    return outcome;
}

ConnectOutcome Disconnect(DeviceSession& session) {
    session.deviceTable.MatchedCount = 0;
    session.connectionState = ConnectionState::NotConnected;
    CloseAllDevices(session);
    return ConnectOutcome::NotConnected;
}

bool Echoed(const uint8_t* answer) {
    return std::equal(wire::kHandshakeString.begin(), wire::kHandshakeString.end(), answer);
}

}  // namespace

ConnectOutcome ConnectDevice(DeviceSession& session, DeviceMode mode) {
    session.diagnosticTrace.Append("Mode:" + std::to_string(static_cast<int>(mode)));
    // Whatever is found may be another device, or the same one under other firmware.
    session.readFlashEcho = ReadFlashEcho::Unknown;

    const FamilyTraits* flashFamily = FlashModeOf(mode);
    if (const FamilyTraits* family = ApplicationModeOf(mode)) {
        SearchMode(session, family->application);
        if (Matched(session)) return AcceptApplicationDevice(session, *family);
        flashFamily = family;
    }
    if (flashFamily) {
        SearchMode(session, flashFamily->flash);
        if (Matched(session)) {
            session.connectionState = ConnectionState::Flash;
            return ConnectOutcome::FlashMode;
        }
    }
    // Leaving says goodbye whatever the device answers.
    if (mode == DeviceMode::Leave) static_cast<void>(DeviceHandshake(session, false));
    return Disconnect(session);
}

ConnectOutcome ConnectApplicationMode(DeviceSession& session) {
    return ConnectDevice(session, TraitsOfFamily(session.deviceKind.family).application.mode);
}

ConnectOutcome ConnectFlashMode(DeviceSession& session) {
    return ConnectDevice(session, TraitsOfFamily(session.deviceKind.family).flash.mode);
}

bool DeviceHandshake(DeviceSession& session, bool expectEcho) {
    const DeviceHandle handle = ApplicationHandle(session);
    if (handle == 0) return false;
    const uint8_t reportId = session.runtime.ReportId;
    session.diagnosticTrace.Append("NUVReportID=" + std::to_string(reportId));

    constexpr uint8_t kLength = wire::kHandshakeString.size();
    std::array<uint8_t, kLength> request = wire::kHandshakeString;
    std::array<uint8_t, kLength> answer{};
    Clock& clock = session.clock;

    // The answer's content decides, not the transfers: a failed first fetch
    // leaves the zeroed answer, which holds no echo.
    const auto exchange = [&] {
        static_cast<void>(FeatureTransport(session, handle, true, reportId, request.data(), kLength));
        clock.Sleep(kHandshakeStepMs);
        static_cast<void>(FeatureTransport(session, handle, false, reportId, answer.data(), kLength));
    };
    exchange();
    clock.Sleep(kHandshakeStepMs);
    if (Echoed(answer.data()) != expectEcho) {
        request = wire::kHandshakeString;
        exchange();
    }
    clock.Sleep(kHandshakeStepMs);
    return Echoed(answer.data()) == expectEcho;
}

}  // namespace nuv
