// The two firmwares of a simulated device behind its wire: the application
// firmware, which echoes what it does not understand, and the flash mode
// with its page buffer, which answers only the requests that have an answer.
#include <algorithm>

#include "sim/sim_device.h"

namespace nuv::sim {

using namespace wire;

namespace {

// Only requests that change memory count; reads of the boot region are not recorded.
bool TouchesBootRegion(const DeviceRequest& request) {
    const bool writes = request.kind == RequestKind::EraseBlocks || request.kind == RequestKind::ProgramPage ||
                        request.kind == RequestKind::WriteMemory;
    return writes && request.TouchesRange(0, kBootRegionSize);
}

// A byte that went wrong on the way: never the one that was meant.
void Spoil(uint8_t& byte) { byte = static_cast<uint8_t>(~byte); }

}  // namespace

// Steps run in order: decode a Set's request, ask the injector whether the line fails, test busy
// only when it does not, then tell SetAttempt whether the request reaches the firmware. A
// boot-region touch is recorded even when the transfer fails, with reached saying whether it got
// through.
TransferOutcome SimDevice::Transfer(Direction direction, uint8_t* report, uint32_t now) {
    const bool isSet = direction == Direction::Set;
    const DeviceRequest request = isSet ? ReadRequest(mode(), report[0], config_.reportId, report + 1) : DeviceRequest{};
    const bool lineFails = faults_.TransferFails();
    const bool busy = !lineFails && Busy(now);
    const std::optional<RuleEffect> effect = isSet ? faults_.SetAttempt(request, report, !lineFails && !busy)
                                                   : std::nullopt;
    TransferOutcome outcome;
    outcome.request = request;
    outcome.bootRegion = TouchesBootRegion(request);
    if (outcome.bootRegion) {
        bootTouches_.push_back({now, unit_, request.kind, request.address, request.length, !lineFails && !busy});
    }
    // With whileBusy set to Fail a busy device fails the transfer; otherwise it succeeds, drops a
    // Set and answers a Get with zeros.
    if (lineFails || (busy && config_.whileBusy == BusyReply::Fail)) {
        outcome.ok = false;
    } else if (busy) {
        outcome.ok = true;   // a busy device drops the request, or answers nothing
        // The report ID in byte 0 is kept.
        if (!isSet) std::fill(report + 1, report + kFeatureReportSize, 0);
    } else if (isSet) {
        outcome.ok = TakeSet(request, report, effect, now);
    } else {
        HandleGet(report[0], report + 1);
        // A pending corruption spoils only the next answered Get and is then cleared; a busy or
        // failed Get leaves it pending.
        if (corruptAnswerAt_) Spoil(report[1 + *corruptAnswerAt_]);
        corruptAnswerAt_.reset();
        outcome.ok = true;
    }
    AfterTransfer(now);
    faults_.TransferEnded(isSet, outcome.ok);
    return outcome;
}

void SimDevice::AfterTransfer(uint32_t now) {
    // The comparison is an equality, so this power-off fires at most once per injector count.
    const uint32_t limit = config_.faults.unplugAfter;
    if (limit != 0 && faults_.transfers() == limit) PowerOff(true, now);
}

// A Set that got to the firmware, under the rule acting on it; whether the transfer reports success.
bool SimDevice::TakeSet(const DeviceRequest& request, uint8_t* report, std::optional<RuleEffect> effect,
                        uint32_t now) {
    // payload points into report, so a Corrupt effect spoils the caller's report itself.
    uint8_t* payload = report + 1;
    if (!effect) {
        HandleRequest(request, report[0], payload, now);
        return true;
    }
    switch (*effect) {
        case RuleEffect::Fail: return false;
        // The request never reaches the firmware.
        case RuleEffect::Unplug: PowerOff(true, now); return false;
        case RuleEffect::ThenUnplug:
            HandleRequest(request, report[0], payload, now);
            PowerOff(true, now);
            return true;
        // The firmware acts on the request but the host sees a failure, so a retry repeats
        // something that already happened.
        case RuleEffect::Took: HandleRequest(request, report[0], payload, now); return false;
        case RuleEffect::Ignore: return true;
        // The request takes effect but the answer stays as it was, so the next Get returns the
        // previous answer.
        case RuleEffect::Stale: {
            const auto before = answer_;
            HandleRequest(request, report[0], payload, now);
            answer_ = before;
            return true;
        }
        case RuleEffect::Corrupt:
            // The spoiled data byte lands in the page buffer or in memory.
            if (request.kind == RequestKind::LoadPageBuffer) Spoil(payload[kLoadHeader]);
            if (request.kind == RequestKind::WriteMemory) Spoil(payload[kAddressedHeader]);
            HandleRequest(request, report[0], payload, now);
            corruptAnswerAt_ = AnswerByteToSpoil(request.kind);
            return true;
        case RuleEffect::Wrong:
            HandleRequest(request, report[0], payload, now);
            if (request.kind == RequestKind::PageBufferChecksum) {
                // The 16-bit sum wraps: 0xFFFF becomes 0x0000.
                PutCount16(&answer_[1], static_cast<uint16_t>(GetCount16(&answer_[1]) + 1));
            } else {
                answer_[1] = static_cast<uint8_t>(answer_[1] + 1);   // the address echo
            }
            return true;
    }
    return true;
}

// The answer byte a corrupted answer gets wrong: the first data byte of a
// read, the first echoed byte of the handshake, the reported length of the
// parameter area.
std::optional<int> SimDevice::AnswerByteToSpoil(RequestKind kind) {
    // The returned index is into the Get payload (report byte 1 + index). Other kinds give no
    // index, so a corrupting rule on them spoils at most the Set payload.
    switch (kind) {
        case RequestKind::ReadMemory:
        case RequestKind::ReadFlash: return kAddressedHeader;
        case RequestKind::Handshake: return 0;
        case RequestKind::ParameterControl: return kParameterLengthAt;
        default: return std::nullopt;
    }
}

// No wire faults, busy test or boot-region record apply here.
void SimDevice::HandleSet(uint8_t reportId, const uint8_t* payload, uint32_t now) {
    HandleRequest(ReadRequest(mode(), reportId, config_.reportId, payload), reportId, payload, now);
}

void SimDevice::HandleGet(uint8_t reportId, uint8_t* payload) const {
    // While switching, mode() is Absent, so neither condition holds and the answer is zeros.
    const bool answered = (mode() == HubMode::Application && reportId == config_.reportId) ||
                          (mode() == HubMode::Flash && reportId == kFlashReportId);
    if (answered) {
        std::copy(answer_.begin(), answer_.end(), payload);
    } else {
        std::fill(payload, payload + kPayloadSize, 0);
    }
}

void SimDevice::HandleRequest(const DeviceRequest& request, uint8_t reportId, const uint8_t* payload,
                              uint32_t now) {
    // The application firmware echoes every report on its ID; requests with an answer replace the echo.
    if (mode() == HubMode::Application && reportId == config_.reportId) {
        // The echo is written first, so an answering request overwrites it. Flash mode has no
        // echo, and requests without an answer there leave the last answer in place.
        std::copy(payload, payload + kPayloadSize, answer_.begin());
    }
    switch (request.kind) {
        case RequestKind::FlashEntry:
            // The request is echoed but the firmware never switches.
            if (config_.faults.noFlashEntry) break;
            // The device vanishes now and the flash mode shows after flashEntryDelayMs, when Start
            // resets RAM and buffers.
            BeginSwitch();
            Schedule(Event::ShowFlash, now, config_.flashEntryDelayMs);
            break;
        case RequestKind::ParameterControl: AnswerParameterControl(payload[1]); break;
        case RequestKind::ReadMemory: AnswerReadMemory(payload); break;
        case RequestKind::WriteMemory: WriteMemory(payload); break;
        case RequestKind::ClearPageBuffer: pageBuffer_.fill(0xFF); break;
        case RequestKind::LoadPageBuffer: LoadPageBuffer(payload); break;
        case RequestKind::EraseBlocks: EraseBlocks(request, now); break;
        case RequestKind::ProgramPage: ProgramPage(request, now); break;
        case RequestKind::FinishFlash: Finish(now); break;
        case RequestKind::PageBufferChecksum: AnswerChecksum(); break;
        case RequestKind::ReadFlash: AnswerReadFlash(payload); break;
        case RequestKind::Handshake:
        case RequestKind::None: break;   // echoed above, or dropped in flash mode
    }
}

void SimDevice::Finish(uint32_t now) {
    BeginSwitch();
    // With noReturn the device stays switching, so it is absent for good unless the dock removes
    // it.
    if (!config_.faults.noReturn) {
        Schedule(Event::Return, now, config_.returnDelayMs);
    } else if (config_.faults.dockRemoveAfterMs != 0) {
        Schedule(Event::DockRemove, now, config_.faults.dockRemoveAfterMs);   // silent, but still taken away
    }
}

void SimDevice::AnswerParameterControl(uint8_t selector) {
    if (selector == kSaveParameterBuffer) {
        // WriteByte replaces bytes, so the parameter area in flash gets the buffer's bytes
        // exactly; afterwards the reported length may change to savedParameterLength.
        for (uint32_t i = 0; i < parameterLength_; ++i) {
            WriteByte(config_.parameterFlashAddress + i, ReadByte(config_.parameterBufferAddress + i));
        }
        if (config_.savedParameterLength) parameterLength_ = *config_.savedParameterLength;
    }
    answer_.fill(0);
    answer_[0] = kParameterControl;
    answer_[1] = selector;
    PutAddress24(&answer_[kParameterFlashAddressAt], config_.parameterFlashAddress);
    PutAddress24(&answer_[kParameterBufferAddressAt], config_.parameterBufferAddress);
    answer_[kParameterLengthAt] = parameterLength_;
}

void SimDevice::AnswerReadMemory(const uint8_t* payload) {
    // The address is in payload bytes 1 to 3 and the count in byte 4, capped at kMaxReadCount; the
    // copied header echoes the request.
    const uint32_t address = GetAddress24(payload + 1);
    const int count = std::min<int>(payload[4], kMaxReadCount);
    answer_.fill(0);
    std::copy(payload, payload + kAddressedHeader, answer_.begin());
    if (faults_.EchoWrong()) answer_[1] = static_cast<uint8_t>(answer_[1] + 1);
    for (int i = 0; i < count; ++i) {
        // Unmapped addresses read 0 here, unlike ReadFlash, which gives 0xFF.
        answer_[kAddressedHeader + i] = ReadByte(address + static_cast<uint32_t>(i));
    }
}

void SimDevice::WriteMemory(const uint8_t* payload) {
    const uint32_t address = GetAddress24(payload + 1);
    // The count is capped as for reads, and bytes outside flash and RAM are dropped by WriteByte.
    const int count = std::min<int>(payload[4], kMaxReadCount);
    for (int i = 0; i < count; ++i) WriteByte(address + static_cast<uint32_t>(i), payload[kAddressedHeader + i]);
}

void SimDevice::LoadPageBuffer(const uint8_t* payload) {
    // The 16-bit offset is in bytes 1 and 2 and the count in byte 3, capped at kMaxLoadCount; for
    // example an offset four bytes short of kPageSize with count 10 stores only 4 bytes.
    const uint32_t offset = GetCount16(payload + 1);
    const uint32_t count = std::min<uint32_t>(payload[3], kMaxLoadCount);
    // Bytes that would fall beyond the page buffer are dropped.
    for (uint32_t i = 0; i < count && offset + i < kPageSize; ++i) {
        pageBuffer_[offset + i] = payload[kLoadHeader + i];
    }
}

void SimDevice::MakeBusy(uint32_t now, uint64_t ms) {
    busyFrom_ = now;
    // The cap keeps Busy's unsigned difference meaningful; a duration of 0 means not busy.
    busyFor_ = static_cast<uint32_t>(std::min<uint64_t>(ms, 0x7FFFFFFF));
}

void SimDevice::EraseBlocks(const DeviceRequest& request, uint32_t now) {
    // The end is computed in 64 bits so address plus length cannot wrap, then clamped to the flash
    // size.
    const uint64_t end = std::min<uint64_t>(uint64_t{request.address} + request.length, flash_.size());
    for (uint64_t i = request.address; i < end; ++i) flash_[i] = 0xFF;
    // Only whole pages count: a length of two and a half pages costs 2 × eraseTimeMs, and one
    // under a page costs nothing. The full requested length counts even where the erase was
    // clamped.
    MakeBusy(now, uint64_t{config_.eraseTimeMs} * (request.length / kPageSize));
}

// Programming can only clear bits: unerased flash keeps the AND of old and new.
void SimDevice::ProgramPage(const DeviceRequest& request, uint32_t now) {
    // A stuck page still makes the device busy, so the host sees the same timing.
    MakeBusy(now, config_.programTimeMs);
    if (faults_.PageStuck(request.address)) return;
    for (uint32_t i = 0; i < request.length && uint64_t{request.address} + i < flash_.size(); ++i) {
        // For example, 0xF0 programmed over 0x3C leaves 0x30.
        flash_[request.address + i] &= pageBuffer_[i];
    }
}

void SimDevice::AnswerChecksum() {
    uint16_t sum = 0;
    // The sum wraps at 16 bits, so an erased buffer gives kPageSize × 0xFF modulo 65536.
    for (uint8_t byte : pageBuffer_) sum = static_cast<uint16_t>(sum + byte);
    if (faults_.ChecksumWrong()) sum = static_cast<uint16_t>(sum + 1);
    answer_.fill(0);
    answer_[0] = kPageBufferChecksum;
    PutCount16(&answer_[1], sum);
}

void SimDevice::AnswerReadFlash(const uint8_t* payload) {
    const uint32_t address = GetAddress24(payload + 1);
    const int count = std::min<int>(payload[4], kMaxReadCount);
    answer_.fill(0);
    // Without the echo the header stays zero; the data still starts at kAddressedHeader.
    if (config_.readFlashEcho) std::copy(payload, payload + kAddressedHeader, answer_.begin());
    for (int i = 0; i < count; ++i) {
        const uint64_t at = uint64_t{address} + static_cast<uint32_t>(i);
        // Addresses beyond the flash read as erased.
        answer_[kAddressedHeader + i] = at < flash_.size() ? flash_[at] : 0xFF;
    }
}

}  // namespace nuv::sim
