// The distinct request sites of a run: each kind of request at each step of
// its flow, read from a clean run's traffic record. A step that repeats one
// kind (a read-back in chunks) or a loop that repeats a few kinds (a page:
// clear, loads, sum, program) gives its first, one middle and its last
// request of each kind; a request of its own is a site of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reliability/traffic_reading.h"
#include "reliability/update_scene.h"

namespace nuv::reliability {

struct RequestSite {
    std::string kind;          // "PROGRAM", ...
    uint32_t occurrence = 0;   // among the run's requests of that kind: the rule's #n
    std::string where;         // in words: "page loop, last", "single"
    uint32_t address = 0;
    bool addressed = false;
    std::string Rule() const { return kind + " #" + std::to_string(occurrence); }
};

// The middle request of a read step is taken where the scene's image is
// filled with one value and the request before read there too: an answer
// repeated from that request looks right there.
std::vector<RequestSite> RequestSites(const std::vector<TakenRequest>& requests, const UpdateScene& scene);

// Whether a read from the address lies inside one of the scene's filled areas.
bool ReadInFilledArea(const UpdateScene& scene, uint32_t address);

}  // namespace nuv::reliability
