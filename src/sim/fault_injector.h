// Decides, deterministically, which transfers and answers of one device go wrong.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/hub_config.h"

namespace nuv::sim {

class FaultInjector {
public:
    explicit FaultInjector(const FaultPlan& plan, uint32_t unit = 0);

    // Counts one transfer and tells whether it fails.
    bool TransferFails();
    // Counts one page-buffer sum request and tells whether its answer is off.
    bool ChecksumWrong();
    // Counts one memory read and tells whether its address echo is wrong.
    bool EchoWrong();
    bool PageStuck(uint32_t address) const;

    // One Set attempt (report: all 64 bytes). An identical Set right after a
    // failed one is the same request tried again; anything else is a new
    // request, counted by every rule that picks it. reaches: the attempt gets
    // to the firmware. Returns the effect of the rule acting on the attempt.
    std::optional<RuleEffect> SetAttempt(const DeviceRequest& request, const uint8_t* report, bool reaches);
    // Ends every transfer, so the next Set knows whether it retries this one.
    void TransferEnded(bool wasSet, bool ok) { lastSetFailed_ = wasSet && !ok; }

    uint32_t transfers() const { return transfers_; }

private:
    uint32_t NextRandom();
    void StartRequest(const DeviceRequest& request);

    FaultPlan plan_;
    uint64_t state_;
    uint32_t transfers_ = 0;
    uint32_t checksums_ = 0;
    uint32_t reads_ = 0;

    std::vector<uint32_t> picked_;   // per rule: requests it picked so far
    std::array<uint8_t, wire::kFeatureReportSize> lastSet_{};
    bool lastSetFailed_ = false;
    int rule_ = -1;                  // the rule acting on the current request
    uint32_t attempt_ = 0;           // of the current request, from 0
    bool reached_ = false;           // an attempt of it got to the firmware
};

}  // namespace nuv::sim
