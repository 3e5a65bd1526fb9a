#include "procedures/parameter_update.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/result_log.h"
#include "device/wait_helper.h"
#include "image/block_headers.h"
#include "image/image_layout.h"
#include "procedures/exit_codes.h"
#include "procedures/procedure_guard.h"
#include "procedures/procedure_run.h"
#include "protocol/application_requests.h"
#include "protocol/memory_reads.h"
#include "wire/wire_format.h"

namespace nuv {

namespace {

using Image = std::vector<uint8_t>;

// Where the bytes go and come back from.
struct ParameterPlan {
    bool loadCode = false;    // a load-code block, written straight to its address
    int32_t count = 0;        // bytes written, read back and compared
    uint32_t writeAddress = 0;
    uint32_t readAddress = 0;
};

void ShowProgress(ProcedureContext& context, int32_t i, int32_t count) {
    context.window.SetProgress(static_cast<int>(int64_t{i} * 100 / count));
    context.window.PumpEvents();
}

// The closing of this procedure: its own, without the hand-back. A refusal
// or a request that got no answer fails like a comparison, with its reason
// in front of "Failure" in the result log.
void Close(ProcedureContext& context, bool verified, const std::string& reason = "") {
    Frame& frame = context.frame;
    LineLog& messages = frame.operatorMessages;
    context.window.GiveBackSystemMenu();
    messages.Clear();
    if (verified) {
        messages.fontColour = colours::kGreen;
        messages.Append("Firmware update completed!");
        messages.Append("Firmware update is completed and soon close menu. Thanks!");
        messages.Append("Success");
        SaveResultLog(frame);
        WaitWithEvents(context.session, static_cast<uint32_t>(frame.settings.DelayMs / 2));
        frame.exitCode = exit_codes::kSuccess;
        if (frame.runtime.CloseOnPass != 0) context.window.CloseMainWindow();
        return;
    }
    messages.fontColour = colours::kRed;
    if (!reason.empty()) messages.Append(reason);
    messages.Append("Failure");
    SaveResultLog(frame);
    frame.exitCode = exit_codes::kParameterUpdateFailed;
    if (frame.runtime.CloseOnFail != 0) context.window.CloseMainWindow();
    context.window.StartAlarmBlink();
}

void FailOnNoAnswer(ProcedureContext& context, const std::string& request) {
    context.frame.diagnosticTrace.Append(request + " got no answer");
    Close(context, false);
}

// A load-code block names its own address and length; none is asked of the device.
std::optional<ParameterPlan> PlanLoadCode(ProcedureContext& context, const Image& image) {
    if (!LoadCodeLengthFits(image)) {
        Close(context, false, "Size error.");
        return std::nullopt;
    }
    const LoadCodeHeader header = ReadLoadCodeHeader(image);
    return ParameterPlan{true, header.length, header.address, header.address};
}

std::optional<ParameterPlan> PlanParameterFile(ProcedureContext& context, const Image& image,
                                               const ParameterArea& area) {
    if (!area.answered) {
        FailOnNoAnswer(context, "ParameterControl(0)");
        return std::nullopt;
    }
    switch (CheckParameterFile(image, area.length)) {
    case ParameterFileVerdict::Accepted:
        return ParameterPlan{false, area.length, area.bufferAddress, 0};
    case ParameterFileVerdict::NotParameterFile:
        Close(context, false, "Error!! This is not NUV Parameters file!");
        return std::nullopt;
    case ParameterFileVerdict::SizeMismatch:
    case ParameterFileVerdict::SizeBeyondFile:
        break;
    }
    Close(context, false, "Error!! The Size of Parameters File is not match !!");
    return std::nullopt;
}

// False at the first byte whose write failed all its attempts.
bool WriteBytes(ProcedureContext& context, const Image& image, const ParameterPlan& plan) {
    for (int32_t i = 0; i < plan.count; ++i) {
        const uint32_t address = plan.writeAddress + static_cast<uint32_t>(i);
        if (!WriteMemoryByte(context.session, address, image[static_cast<size_t>(i)])) return false;
        ShowProgress(context, i, plan.count);
    }
    return true;
}

// False at the first byte that could not be read.
bool ReadBytes(ProcedureContext& context, const ParameterPlan& plan, std::array<uint8_t, kBlockImageSize>& into) {
    for (int32_t i = 0; i < plan.count; ++i) {
        const uint32_t address = plan.readAddress + static_cast<uint32_t>(i);
        if (!ReadParameterByte(context.session, address, &into[static_cast<size_t>(i)])) return false;
        ShowProgress(context, i, plan.count);
    }
    return true;
}

// The device saves its buffer to eFlash and says where and how much; saving
// fewer bytes than were written cannot hold the file.
bool Save(ProcedureContext& context, ParameterPlan& plan) {
    context.frame.operatorMessages.Append("Save Data to eFlash");
    const ParameterArea saved = ParameterControl(context.session, wire::kSaveParameterBuffer);
    if (!saved.answered) {
        context.frame.diagnosticTrace.Append("ParameterControl(1) got no answer");
        return false;
    }
    if (saved.length < plan.count) {
        context.frame.diagnosticTrace.Append("The device saved " + std::to_string(saved.length) + " of " +
                                             std::to_string(plan.count) + " bytes");
        return false;
    }
    plan.count = saved.length;
    plan.readAddress = saved.flashAddress;
    return true;
}

bool WriteSaveAndCompare(ProcedureContext& context, const Image& image, ParameterPlan plan) {
    LineLog& messages = context.frame.operatorMessages;
    messages.Append(plan.loadCode ? "Write Data to eFlash" : "Write buffer from file");
    if (!WriteBytes(context, image, plan)) return false;
    if (!plan.loadCode && !Save(context, plan)) return false;
    messages.Append("Read Data from eFlash");
    std::array<uint8_t, kBlockImageSize> readBack{};
    if (!ReadBytes(context, plan, readBack)) return false;
    const bool equal = std::equal(image.begin(), image.begin() + plan.count, readBack.begin());
    messages.Append(equal ? "Compare OK." : "Compare Fail.");
    return equal;
}

void UpdateParameters(ProcedureContext& context) {
    // A copy: events handled mid-run may load another image.
    const Image image = context.image.bytes;
    const bool loadCode = HasLoadCodeMagic(image);
    ParameterArea area;
    if (!loadCode) area = ParameterControl(context.session, wire::kReportParameterArea);
    if (static_cast<int64_t>(image.size()) != kBlockImageSize) return;

    const std::optional<ParameterPlan> plan =
        loadCode ? PlanLoadCode(context, image) : PlanParameterFile(context, image, area);
    if (!plan) return;
    Close(context, WriteSaveAndCompare(context, image, *plan));
}

}  // namespace

void ParameterUpdate(ProcedureContext& context) {
    const ProcedureRun run(context);
    if (!run.started()) return;
    RunGuarded(context, exit_codes::kParameterUpdateFailed, [&] { UpdateParameters(context); },
               [&](const std::string& error) { Close(context, false, error); });
}

}  // namespace nuv
