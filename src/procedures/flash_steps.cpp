/*
 * Wraps the protocol's erase, program and read loops into steps that each return one success flag.
 * A failed request is traced with the step's name and start address. Page loops report progress to
 * the window's progress bar.
 */
#include "procedures/flash_steps.h"

#include <algorithm>
#include <cstdio>

#include "protocol/flash_requests.h"

namespace nuv {

namespace {

void TraceFailedRequest(ProcedureContext& context, const char* step, uint32_t address) {
    char line[96];
    std::snprintf(line, sizeof line, "%s from 0x%06X stopped: a request failed all its attempts", step,
                  static_cast<unsigned>(address));
    context.frame.diagnosticTrace.Append(line);
}

}  // namespace

void AppendToBothLogs(ProcedureContext& context, const std::string& line) {
    context.frame.operatorMessages.Append(line);
    context.frame.diagnosticTrace.Append(line);
}

ProgressReport ProgressBar(ProcedureContext& context) {
    // Captures the window by reference, so the callable must not outlive the context.
    return [&window = context.window](int percent) { window.SetProgress(percent); };
}

bool EraseRange(ProcedureContext& context, uint32_t address, uint16_t blockCount) {
    const bool sent = EraseBlocks(context.session, address, blockCount);
    // The trace names the range's start address, not the block that failed.
    if (!sent) TraceFailedRequest(context, "Erase", address);
    return sent;
}

bool WriteRange(ProcedureContext& context, uint32_t address, std::span<const uint8_t> bytes) {
    const LoopEnd end = ProgramPagesUntilFailure(context.session, address, static_cast<int32_t>(bytes.size()),
                                                 bytes.data(), ProgressBar(context));
    if (end == LoopEnd::RequestFailed) TraceFailedRequest(context, "Write", address);
    // Only a failed request fails the step; any other loop end counts as written and is left to
    // the read-back comparison.
    return end != LoopEnd::RequestFailed;
}

bool ReadRange(ProcedureContext& context, uint32_t address, std::span<uint8_t> destination) {
    const LoopEnd end = ReadFlashRangeUntilFailure(context.session, address,
                                                   static_cast<int32_t>(destination.size()),
                                                   destination.data(), ProgressBar(context));
    // Stricter than WriteRange: only a completed loop succeeds.
    if (end == LoopEnd::Completed) return true;
    // The whole span is zeroed, including bytes already read, so a caller never compares a partial
    // answer.
    std::fill(destination.begin(), destination.end(), uint8_t{0});
    TraceFailedRequest(context, "Read", address);
    return false;
}

}  // namespace nuv
