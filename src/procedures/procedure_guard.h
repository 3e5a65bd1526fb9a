// A procedure that an error cuts off (memory exhausted, a file that cannot be
// used) may have erased or half written the flash. It must end as a failure
// the operator and a deployment script can see, never with the code an
// earlier run left.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "procedures/procedure_context.h"

namespace nuv {

// Runs a procedure's body with ExitCode at "ended before a result", so only
// the body's own outcome sets a result. An error escaping the body sets
// failureCode, goes to standard error and the trace, and is handed to
// `fail`, which shows it in front of "Failure" and writes the result log.
void RunGuarded(ProcedureContext& context, uint8_t failureCode, const std::function<void()>& body,
                const std::function<void(const std::string& error)>& fail);

}  // namespace nuv
