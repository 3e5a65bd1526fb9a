// Writing one 1 KB load-code block to the address its header names.
#pragma once

#include "procedures/procedure_context.h"

namespace nuv {

// Erases, writes, reads back and compares the block once (ExitCode 0 or 16;
// 177 and 178 for refused blocks).
void LoadCodeFlow(ProcedureContext& context);

}  // namespace nuv
