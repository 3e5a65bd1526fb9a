/*
 * Closing sequence: saves the trace, pauses, runs the leave handshake and ends the keep-awake
 * request.
 */
#include "ui/form_close.h"

#include "app/result_log.h"
#include "ui/device_steps.h"
#include "ui/form_create.h"
#include "ui/program.h"

namespace nuv {

namespace {

constexpr uint32_t kClosePauseMs = 500;

}  // namespace

void FormClose(Program& program) {
    // Memo2 is visible only when FormCreate found ShowTrace set.
    if (program.form.Memo2.visible) SaveTraceFile(program);
    program.host.clock.Sleep(kClosePauseMs);
    Connect(program, DeviceMode::Leave);
    program.host.system.SetExecutionState(kKeepAwakeEnd);
}

}  // namespace nuv
