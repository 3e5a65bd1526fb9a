#include "reliability/request_sites.h"

#include <map>

namespace nuv::reliability {

namespace {

constexpr uint32_t kLargestRequest = 1024;   // a page; reads are smaller
constexpr uint32_t kReadChunk = 58;
constexpr size_t kLongestLoopBody = 4;       // clear, loads, sum, program
constexpr size_t kFewestLoopRounds = 3;

// Consecutive requests of one kind that go on through memory, or of a kind
// without an address.
struct Run {
    std::string kind;
    size_t first = 0;   // index into the requests
    size_t count = 0;
};

bool GoesOn(const TakenRequest& before, const TakenRequest& next) {
    if (before.kind != next.kind) return false;
    if (!next.addressed) return true;
    return next.address > before.address && next.address - before.address <= kLargestRequest;
}

std::vector<Run> RunsOf(const std::vector<TakenRequest>& requests) {
    std::vector<Run> runs;
    for (size_t i = 0; i < requests.size(); ++i) {
        if (!runs.empty() && GoesOn(requests[i - 1], requests[i])) {
            ++runs.back().count;
        } else {
            runs.push_back({requests[i].kind, i, 1});
        }
    }
    return runs;
}

// How many runs from `at` repeat the kinds of the body of `length` runs there.
size_t LoopLength(const std::vector<Run>& runs, size_t at, size_t length) {
    size_t end = at + length;
    while (end + length <= runs.size()) {
        bool same = true;
        for (size_t j = 0; j < length && same; ++j) same = runs[end + j].kind == runs[at + j].kind;
        if (!same) break;
        end += length;
    }
    return end - at;
}

// A series: the requests of one kind that make one step, or one kind's part of a loop.
struct Series {
    std::vector<size_t> members;   // indexes into the requests
    std::string where;             // "", or "in a loop of N rounds"
};

std::vector<Series> SeriesOf(const std::vector<TakenRequest>& requests) {
    const std::vector<Run> runs = RunsOf(requests);
    std::vector<Series> all;
    for (size_t at = 0; at < runs.size();) {
        size_t covered = 1, body = 1;
        for (size_t length = 2; length <= kLongestLoopBody; ++length) {
            const size_t loop = LoopLength(runs, at, length);
            if (loop / length >= kFewestLoopRounds && loop > covered) {
                covered = loop;
                body = length;
            }
        }
        if (covered == 1) {
            Series series;
            for (size_t i = 0; i < runs[at].count; ++i) series.members.push_back(runs[at].first + i);
            all.push_back(series);
            ++at;
            continue;
        }
        std::map<std::string, Series> byKind;
        std::vector<std::string> order;
        for (size_t r = at; r < at + covered; ++r) {
            if (!byKind.count(runs[r].kind)) order.push_back(runs[r].kind);
            Series& series = byKind[runs[r].kind];
            series.where = "in a loop of " + std::to_string(covered / body) + " rounds";
            for (size_t i = 0; i < runs[r].count; ++i) series.members.push_back(runs[r].first + i);
        }
        for (const std::string& kind : order) all.push_back(byKind[kind]);
        at += covered;
    }
    return all;
}

// The middle member, or, for reads, one inside a filled area right after another read there.
size_t MiddleOf(const Series& series, const std::vector<TakenRequest>& requests, const UpdateScene& scene) {
    const std::vector<size_t>& m = series.members;
    std::vector<size_t> filled;
    for (size_t i = 1; i + 1 < m.size(); ++i) {
        const TakenRequest& r = requests[m[i]];
        const bool read = r.kind == "READFLASH" || r.kind == "READMEMORY";
        if (read && ReadInFilledArea(scene, r.address) && ReadInFilledArea(scene, requests[m[i - 1]].address))
            filled.push_back(i);
    }
    return filled.empty() ? m.size() / 2 : filled[filled.size() / 2];
}

RequestSite SiteOf(const TakenRequest& request, std::string where) {
    return {request.kind, request.occurrence, std::move(where), request.address, request.addressed};
}

}  // namespace

bool ReadInFilledArea(const UpdateScene& scene, uint32_t address) {
    for (const FlashRange& area : scene.filledAreas)
        if (address >= area.start && address + kReadChunk <= area.end) return true;
    return false;
}

std::vector<RequestSite> RequestSites(const std::vector<TakenRequest>& requests, const UpdateScene& scene) {
    std::vector<RequestSite> sites;
    for (const Series& series : SeriesOf(requests)) {
        const std::vector<size_t>& m = series.members;
        const std::string of = " of " + std::to_string(m.size()) + (series.where.empty() ? "" : " " + series.where);
        if (m.size() == 1) {
            sites.push_back(SiteOf(requests[m[0]], series.where.empty() ? "alone" : series.where));
            continue;
        }
        if (m.size() == 2) {
            sites.push_back(SiteOf(requests[m[0]], "first" + of));
            sites.push_back(SiteOf(requests[m[1]], "last" + of));
            continue;
        }
        sites.push_back(SiteOf(requests[m.front()], "first" + of));
        sites.push_back(SiteOf(requests[m[MiddleOf(series, requests, scene)]], "middle" + of));
        sites.push_back(SiteOf(requests[m.back()], "last" + of));
    }
    return sites;
}

}  // namespace nuv::reliability
