// Writing a 1 KB parameter file or load-code block byte by byte through the
// application firmware.
#pragma once

#include "procedures/procedure_context.h"

namespace nuv {

// The "Upgrade Parameters" step (Button4Click); reports its own result
// (ExitCode 0 or 17).
void ParameterUpdate(ProcedureContext& context);

}  // namespace nuv
