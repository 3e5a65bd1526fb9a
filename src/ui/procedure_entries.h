// The procedures as the machines and handlers start them. They default to
// the real ones; a test puts a procedure's outcome in their place.
#pragma once

#include <functional>

#include "procedures/firmware_update.h"
#include "procedures/load_code_flow.h"
#include "procedures/parameter_update.h"
#include "procedures/procedure_context.h"

namespace nuv {

struct ProcedureEntries {
    using Entry = std::function<void(ProcedureContext&)>;
    Entry firmwareUpdate = FirmwareUpdate;
    Entry loadCodeFlow = LoadCodeFlow;
    Entry parameterUpdate = ParameterUpdate;
};

}  // namespace nuv
