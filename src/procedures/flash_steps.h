// The flash steps the firmware update and the load-code flow share. Each
// ends at the first request that failed all its attempts and says so in the
// diagnostic trace, so that a failed transfer fails the step instead of
// leaving its effect for a comparison to stumble on.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "procedures/procedure_context.h"
#include "protocol/page_programming.h"

namespace nuv {

// Appends the line to the operator messages and to the diagnostic trace.
void AppendToBothLogs(ProcedureContext& context, const std::string& line);

// Moves ProgressBar1 as a page loop goes.
ProgressReport ProgressBar(ProcedureContext& context);

// Erases blockCount 1 KB blocks from address. False when the request failed.
[[nodiscard]] bool EraseRange(ProcedureContext& context, uint32_t address, uint16_t blockCount);

// Programs the bytes from address on. False when a request failed; a page
// whose buffer sum disagreed stops the loop but is left to the read-back
// comparison, which finds the page not programmed.
[[nodiscard]] bool WriteRange(ProcedureContext& context, uint32_t address, std::span<const uint8_t> bytes);

// Reads destination.size() bytes from address. False when a read failed;
// the destination then holds zeros, never a stale or partial answer.
[[nodiscard]] bool ReadRange(ProcedureContext& context, uint32_t address, std::span<uint8_t> destination);

}  // namespace nuv
