#include "procedures/load_code_flow.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "app/exit_code.h"
#include "image/block_headers.h"
#include "procedures/flash_steps.h"
#include "procedures/procedure_completion.h"
#include "procedures/procedure_guard.h"
#include "procedures/procedure_run.h"
#include "wire/wire_format.h"

namespace nuv {

namespace {

std::string StartLine(const LoadCodeHeader& header) {
    char line[64];
    std::snprintf(line, sizeof line, "Start Load Code Flow(0x%06X ~ 0x%06X).", unsigned{header.address},
                  unsigned{header.address} + header.length);
    return line;
}

// A block that cannot be written safely is refused before any device access:
// an empty image, one of more than a page, a length beyond the block or the
// file, a length of 0 (the page would be erased and nothing written or
// compared, yet verified), or an address off a page boundary, whose page
// erase would destroy bytes that are never written again. A wrong magic is
// refused silently.
bool Accepted(ProcedureContext& context, LoadCodeVerdict verdict) {
    switch (verdict) {
    case LoadCodeVerdict::Accepted:
        return true;
    case LoadCodeVerdict::WrongMagic:
        context.frame.exitCode = exit_codes::kLoadCodeMagic;
        return false;
    case LoadCodeVerdict::NotOnePage:
    case LoadCodeVerdict::LengthBeyondBlock:
    case LoadCodeVerdict::NothingToWrite:
    case LoadCodeVerdict::AddressOffPage:
        break;
    }
    context.frame.operatorMessages.Append(OutcomeLine(exit_codes::kLoadCodeSize));
    context.frame.exitCode = exit_codes::kLoadCodeSize;
    return false;
}

// Erase, write, read and compare once; false at the first failed request or difference.
bool WriteBlock(ProcedureContext& context, std::span<const uint8_t> block, uint32_t address) {
    LineLog& messages = context.frame.operatorMessages;
    messages.Append("erase~1K");
    if (!TimedStep(context, ReportStep::Erase, [&] { return EraseRange(context, address, 1); })) return false;
    messages.Append("write~1K");
    if (!TimedStep(context, ReportStep::Write, [&] { return WriteRange(context, address, block); })) return false;
    messages.Append("read~1K");
    std::array<uint8_t, wire::kPageSize> readBack{};
    const std::span<uint8_t> read = std::span<uint8_t>(readBack).first(block.size());
    return TimedStep(context, ReportStep::ReadBack, [&] { return ReadRange(context, address, read); }) &&
           TimedStep(context, ReportStep::Compare, [&] { return std::equal(block.begin(), block.end(), read.begin()); });
}

void RunLoadCodeFlow(ProcedureContext& context) {
    const std::vector<uint8_t> image = context.image.bytes;
    if (!Accepted(context, CheckLoadCodeBlock(image))) return;

    const LoadCodeHeader header = ReadLoadCodeHeader(image);
    context.frame.operatorMessages.Append(StartLine(header));
    const bool verified = WriteBlock(context, std::span<const uint8_t>(image).first(header.length), header.address);
    context.frame.operatorMessages.Append(verified ? "Compare OK." : "Compare Fail.");
    if (verified) ReturnToApplication(context);
    ProcedureEpilogue(context, verified, ClosingProcedure::LoadCodeFlow);
}

}  // namespace

void LoadCodeFlow(ProcedureContext& context) {
    const ProcedureRun run(context);
    if (!run.started()) return;
    RunGuarded(context, exit_codes::kUpdateFailed, [&] { RunLoadCodeFlow(context); },
               [&](const std::string& error) { ProcedureEpilogueOnError(context, error); });
}

}  // namespace nuv
