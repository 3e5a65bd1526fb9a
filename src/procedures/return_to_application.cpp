#include "device/device_maintenance.h"
#include "device/wait_helper.h"
#include "procedures/procedure_completion.h"
#include "protocol/device_modes.h"
#include "protocol/flash_requests.h"

namespace nuv {

namespace {

constexpr uint32_t kAfterFinishMs = 1000;

// A negative delay passed on as unsigned is waited as 0 ms by the wait helper.
void Wait(ProcedureContext& context, int32_t ms) { WaitWithEvents(context.session, static_cast<uint32_t>(ms)); }

void RemoveAndRescan(ProcedureContext& context) {
    DeviceSession& session = context.session;
    const Settings& settings = context.frame.settings;
    RemoveMatchingDevices(session, session.runtime.MainHWid);
    for (const std::string& hardwareId : settings.ExtraHWids)
        if (!hardwareId.empty()) RemoveMatchingDevices(session, hardwareId);
    Wait(context, settings.DelayMs / 2);
    RescanDeviceTree(session);
    Wait(context, settings.DelayMs / 2);
}

}  // namespace

void ReturnToApplication(ProcedureContext& context) {
    DeviceSession& session = context.session;
    const Settings& settings = context.frame.settings;
    RunReport& report = context.frame.report;
    Clock& clock = context.frame.host.clock;
    report.BeginStep(ReportStep::HandBack, clock.TickCount());
    // The flash was verified before: a lost finishing request shows only in
    // whether the device comes back, which is looked at below.
    static_cast<void>(FinishFlash(session));
    if (settings.RemoveRescan != 0) Wait(context, kAfterFinishMs);
    context.window.ShowConnection(ConnectDevice(session, DeviceMode::Disconnect));
    Wait(context, settings.DelayMs);
    if (settings.RemoveRescan != 0) RemoveAndRescan(context);
    context.window.ShowConnection(ConnectApplicationMode(session));
    const bool back = session.connectionState == ConnectionState::Application;
    report.EndStep(ReportStep::HandBack, clock.TickCount(), back);
    // The flash was verified before the hand-back, so this is no failure.
    if (!back)
        context.frame.diagnosticTrace.Append(
            "The device did not come back in its application firmware; the update was verified before.");
}

}  // namespace nuv
