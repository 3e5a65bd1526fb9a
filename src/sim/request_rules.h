// Faults addressed by request: "the 3rd program request fails all its
// attempts", "the first flash read of 0x2400 answers stale data". A rule
// picks requests by kind, optionally by an address they touch, and by their
// occurrence among the requests it picks; its effect acts on them.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "sim/device_request.h"

namespace nuv::sim {

enum class RuleEffect {
    Fail,      // the attempt fails before the device sees it
    Took,      // the device takes the request, but the transfer reports failure
    Ignore,    // reported as done; the device does nothing
    Stale,     // the device does not prepare a new answer: the fetch gets the one before
    Corrupt,   // one data byte goes wrong on the way: loaded, written or answered
    Wrong,     // the answer's address echo or page-buffer sum is off by one
    Unplug,    // the device is pulled out while the attempt is on the wire
    ThenUnplug,   // the device takes the request and reports it done, and is pulled out right after
};

struct RequestRule {
    static constexpr uint32_t kAll = std::numeric_limits<uint32_t>::max();

    RequestKind kind = RequestKind::None;
    std::optional<uint32_t> address;   // only requests touching this address
    uint32_t first = 1;                // occurrence range among matching requests, counted from 1
    uint32_t last = kAll;
    RuleEffect effect = RuleEffect::Fail;
    uint32_t failingAttempts = kAll;   // Fail: how many attempts of the request fail

    bool operator==(const RequestRule&) const = default;

    bool Picks(const DeviceRequest& request) const {
        return request.kind == kind && (!address || request.TouchesRange(*address, *address + 1));
    }
};

// "KIND [@ADDRESS] [#FIRST[-[LAST]]] EFFECT [ATTEMPTS]"; false with the reason.
bool ParseRequestRule(const std::string& text, RequestRule& rule, std::string& why);

}  // namespace nuv::sim
