/*
 * Keeps the run report's per-unit facts and step tallies. BeginUnit clears what belongs to one
 * unit, BeginStep and EndStep bracket each attempt of a step, and EndRunningSteps closes any step
 * left open.
 */
#include "app/run_report.h"

namespace nuv {

void RunReport::BeginUnit() {
    device.chipClass.reset();
    device.revision.reset();
    device.hardwareId.clear();
    device.hardwareIds.clear();
    device.versionBefore.reset();
    device.versionAfter.reset();
    resultLogPath.reset();
    resultLogWritten = false;
    versionRecord.reset();
    versionRecordWritten = false;
}

void RunReport::BeginStep(ReportStep step, uint32_t tick) {
    StepTally& tally = steps[static_cast<size_t>(step)];
    // A step begun again while still running is first closed as a failed attempt up to this tick,
    // so its time and failure still count.
    if (tally.running) EndStep(step, tick, false);
    tally.running = true;
    tally.startedAt = tick;
    ++tally.attempts;
}

void RunReport::EndStep(ReportStep step, uint32_t tick, bool succeeded) {
    StepTally& tally = steps[static_cast<size_t>(step)];
    if (!tally.running) return;
    tally.running = false;
    tally.durationMs += tick - tally.startedAt;   // the tick counter wraps; the difference does not
    if (!succeeded) ++tally.failures;
}

void RunReport::EndRunningSteps(uint32_t tick) {
    for (size_t step = 0; step < steps.size(); ++step) EndStep(static_cast<ReportStep>(step), tick, false);
}

}  // namespace nuv
