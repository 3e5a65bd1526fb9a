// One procedure at a time. The procedures pump window events, so a click or
// a tick can try to start a second one mid-run; it must do nothing.
#pragma once

#include "procedures/procedure_context.h"

namespace nuv {

// Marks the context active for the whole run of a procedure and holds the
// session's end off meanwhile. A guard taken while another run is active
// does not start: the caller returns at once.
class ProcedureRun {
public:
    explicit ProcedureRun(ProcedureContext& context) : context_(context), started_(!context.active) {
        context_.active = true;
        if (started_) context_.window.HoldSessionEnd(true);
    }
    ~ProcedureRun() {
        if (!started_) return;
        context_.active = false;
        context_.window.HoldSessionEnd(false);
    }
    ProcedureRun(const ProcedureRun&) = delete;
    ProcedureRun& operator=(const ProcedureRun&) = delete;

    // False when another procedure was already running.
    bool started() const { return started_; }

private:
    ProcedureContext& context_;
    bool started_;
};

}  // namespace nuv
