// Placeholders until the procedures are written: each ends at once.
#include "procedures/firmware_update.h"
#include "procedures/load_code_flow.h"
#include "procedures/parameter_update.h"
#include "procedures/procedure_completion.h"

namespace nuv {

void FirmwareUpdate(ProcedureContext&) {}
void LoadCodeFlow(ProcedureContext&) {}
void ParameterUpdate(ProcedureContext&) {}
void ReturnToApplication(ProcedureContext&) {}
void ProcedureEpilogue(ProcedureContext&, bool, ClosingProcedure, const OemVersions&) {}

}  // namespace nuv
