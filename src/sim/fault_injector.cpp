/*
 * Decides, for one simulated unit, which faults a FaultPlan injects. Counters kept per injector
 * drive the every-nth faults for transfers, checksums and echoes and a fixed burst window, while a
 * seeded splitmix64 stream drives rate-based transfer failures. SetAttempt treats a Set equal to
 * the previous failed one as a retry of the same request; anything else starts a new request,
 * which counts each rule's matches and picks the first rule whose occurrence window holds.
 */
#include "sim/fault_injector.h"

#include <algorithm>

#include "wire/wire_format.h"

namespace nuv::sim {

namespace {

// n of 0 turns the fault off; counts start at 1, so n of 3 fires on the 3rd, 6th and so on.
bool EveryNth(uint32_t count, uint32_t n) { return n != 0 && count % n == 0; }

}  // namespace

FaultInjector::FaultInjector(const FaultPlan& plan, uint32_t unit)
    : plan_(plan), state_(plan.seed * 0x9E3779B97F4A7C15ull + unit), picked_(plan.requestRules.size(), 0) {}

bool FaultInjector::TransferFails() {
    ++transfers_;
    // Active on transfers failBurstAt to failBurstAt + failBurstLength - 1; at 5 with length 3
    // that is 5, 6 and 7.
    const bool inBurst = plan_.failBurstLength != 0 && plan_.failBurstAt != 0 &&
                         transfers_ >= plan_.failBurstAt &&
                         transfers_ - plan_.failBurstAt < plan_.failBurstLength;
    // Draw on every transfer so the pattern depends on the seed and the count only.
    const bool byRate = NextRandom() % 100 < plan_.failRatePercent;
    return EveryNth(transfers_, plan_.failEvery) || inBurst || byRate;
}

bool FaultInjector::ChecksumWrong() { return EveryNth(++checksums_, plan_.wrongChecksumEvery); }

bool FaultInjector::EchoWrong() { return EveryNth(++reads_, plan_.wrongEchoEvery); }

bool FaultInjector::PageStuck(uint32_t address) const {
    for (uint32_t page : plan_.stuckPages) {
        // Page indices are compared, so any address inside a listed page matches, aligned or not.
        if (page / wire::kPageSize == address / wire::kPageSize) return true;
    }
    return false;
}

void FaultInjector::StartRequest(const DeviceRequest& request) {
    attempt_ = 0;
    reached_ = false;
    rule_ = -1;
    for (size_t i = 0; i < plan_.requestRules.size(); ++i) {
        const RequestRule& rule = plan_.requestRules[i];
        if (!rule.Picks(request)) continue;
        // Every matching rule counts, even once an earlier rule was picked, so each rule numbers
        // its own occurrences from 1.
        const uint32_t occurrence = ++picked_[i];
        if (rule_ < 0 && occurrence >= rule.first && occurrence <= rule.last) rule_ = static_cast<int>(i);
    }
}

std::optional<RuleEffect> FaultInjector::SetAttempt(const DeviceRequest& request, const uint8_t* report,
                                                    bool reaches) {
    // The report must hold at least as many bytes as lastSet_, which is compared and then
    // overwritten on every call.
    const bool retry = lastSetFailed_ && std::equal(lastSet_.begin(), lastSet_.end(), report);
    std::copy(report, report + lastSet_.size(), lastSet_.begin());
    if (retry) {
        ++attempt_;
    } else {
        StartRequest(request);
    }
    // A request that does not reach the device still counts as a new request or attempt.
    if (rule_ < 0 || !reaches) return std::nullopt;
    const RequestRule& rule = plan_.requestRules[static_cast<size_t>(rule_)];
    if (rule.effect == RuleEffect::Fail) {
        // With failingAttempts of 2, attempts 0 and 1 fail and the third gets through.
        if (attempt_ < rule.failingAttempts) return RuleEffect::Fail;
        reached_ = true;
        return std::nullopt;
    }
    // Taking a request and pulling the plug happen once; the rest act on the attempt that gets through.
    const bool once = rule.effect == RuleEffect::Took || rule.effect == RuleEffect::Unplug ||
                      rule.effect == RuleEffect::ThenUnplug;
    // Took, Unplug and ThenUnplug act only on the first attempt that gets through; later retries
    // get no effect.
    const bool acts = !once || !reached_;
    reached_ = true;
    return acts ? std::optional<RuleEffect>(rule.effect) : std::nullopt;
}

// splitmix64: the same sequence on every platform and library.
uint32_t FaultInjector::NextRandom() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

}  // namespace nuv::sim
