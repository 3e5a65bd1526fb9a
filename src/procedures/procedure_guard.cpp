#include "procedures/procedure_guard.h"

#include <exception>

#include "app/exit_code.h"
#include "platform/timer_loop.h"

namespace nuv {

namespace {

constexpr const char* kUnknownError = "An unexpected error ended the procedure.";

std::string CurrentErrorText() {
    try {
        throw;
    } catch (const std::exception& error) {
        const std::string text = error.what();
        return text.empty() ? kUnknownError : text;
    } catch (...) {
        return kUnknownError;
    }
}

}  // namespace

void RunGuarded(ProcedureContext& context, uint8_t failureCode, const std::function<void()>& body,
                const std::function<void(const std::string& error)>& fail) {
    Frame& frame = context.frame;
    frame.exitCode = exit_codes::kEndedBeforeResult;
    try {
        body();
        return;
    } catch (const TimeLimitCut&) {
        throw;   // the simulated world ended mid-procedure: no outcome, as after a power loss
    } catch (...) {
        // Set first: should showing the failure fail too, the code still says it.
        frame.exitCode = failureCode;
        const std::string error = CurrentErrorText();
        frame.host.system.WriteStderr(error + "\n");
        frame.diagnosticTrace.Append(error);
        fail(error);
    }
}

}  // namespace nuv
