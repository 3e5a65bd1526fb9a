/*
 * Turns the host's update-lock result into whether the run goes on, and gives the exit code and
 * before-start report for a run stopped by a held lock.
 */
#include "entry/update_lock.h"

#include "app/exit_code.h"
#include "entry/run_report_json.h"

namespace nuv {

bool TakeUpdateLock(NativeHost& native, const std::vector<std::string>& guarded, std::ostream& errors) {
    const UpdateLockResult lock = native.LockUpdates(guarded);
    // Only Busy stops the run; Held and Unavailable both let it go on.
    switch (lock.state) {
        case UpdateLockState::Held: return true;
        case UpdateLockState::Busy:
            errors << "Another update is running (it holds " << lock.where << "); this run did nothing.\n";
            return false;
        case UpdateLockState::Unavailable:
            errors << "Cannot take the update lock " << lock.where << " - " << lock.reason
                   << "; the run goes on without it.\n";
            return true;
    }
    // Reached only for a state outside the three listed; the run goes on.
    return true;
}

uint32_t AnotherUpdateRunning(NativeHost& native) {
    const uint32_t code = ProcessExitCodeBeforeStart(native.host(), exit_codes::kAnotherUpdateRunning);
    // The before-start document is used because no Program was made.
    WriteRunReportBeforeStartIfAsked(native.host(), exit_codes::kAnotherUpdateRunning, code);
    return code;
}

}  // namespace nuv
