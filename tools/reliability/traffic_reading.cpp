/*
 * Reads the hub's text traffic record line by line into the requests the first device took and the
 * mode each device was left in. ParseLine splits one line into words and recognises three shapes:
 * a LEFT line, a UNIT line, and a transfer line carrying a 64-byte report. ReadTraffic carries the
 * current unit number, per-kind counts that restart at each UNIT line, and the last Set's report,
 * so that a repeated Set after a failed one is not counted twice. RequestsOfUnit filters the
 * result, and LeftMode reads a device's last LEFT line straight from the text.
 */
#include "reliability/traffic_reading.h"

#include <cstdlib>
#include <sstream>

namespace nuv::reliability {

namespace {

constexpr size_t kReportBytes = 64;

// Defaults mark what a line is not: device -1 for an unparsed line, unit 0 for a line that is not
// a UNIT line, empty left for a line that is not a LEFT line.
struct Line {
    int device = -1;
    bool set = false;
    bool ok = false;
    std::string report;   // the 64 bytes as written
    std::string kind;     // empty: no request
    std::string address;  // "@0x2400" or empty
    std::string left;     // a LEFT line's mode
    int unit = 0;         // a UNIT line's unit
};

// "dev3" gives 3; a word not starting with "dev" gives -1.
int DeviceOf(const std::string& word) { return word.rfind("dev", 0) == 0 ? std::atoi(word.c_str() + 3) : -1; }

Line ParseLine(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    Line line;
    if (words.size() == 3 && words[1] == "LEFT") {
        line.device = DeviceOf(words[0]);
        line.left = words[2];
        return line;
    }
    if (words.size() == 3 && words[1] == "UNIT") {
        line.device = DeviceOf(words[0]);
        line.unit = std::atoi(words[2].c_str());
        return line;
    }
    // A transfer line needs five leading words and the 64 report bytes; anything shorter keeps
    // device -1, so ReadTraffic skips it.
    if (words.size() < 5 + kReportBytes) return line;
    line.device = DeviceOf(words[2]);
    line.set = words[3] == "SET";
    line.ok = words[4] == "ok";
    // A BOOT marker shifts the report by one word: the bytes then run from word 6 to word 69 and
    // the kind is word 70.
    size_t at = words[5] == "BOOT" ? 6 : 5;
    // The bytes are joined with a trailing space each; the string is only compared for equality
    // when spotting retries.
    for (size_t end = at + kReportBytes; at < end && at < words.size(); ++at) line.report += words[at] + " ";
    if (at < words.size()) line.kind = words[at++];
    if (at < words.size()) line.address = words[at];
    return line;
}

}  // namespace

TrafficReading ReadTraffic(const std::string& text) {
    TrafficReading reading;
    std::map<std::string, uint32_t> counts;   // of the unit on the dock: the fault rules count per unit
    uint32_t unit = 1;
    // The hub takes a Set with the same bytes right after a failed one as the
    // next attempt of the same request.
    bool lastWasFailedSet = false;
    std::string lastReport;
    std::istringstream in(text);
    for (std::string row; std::getline(in, row);) {
        const Line line = ParseLine(row);
        if (!line.left.empty()) {
            reading.leftModes[line.device] = line.left;
            continue;
        }
        // Only device 0's lines become requests; unparsed lines (device -1) fall out here too.
        if (line.device != 0) continue;
        // Counts restart so that occurrence numbers are per unit, and the failed-Set chain is cut
        // so that a Set in a new unit is never taken as a retry.
        if (line.unit != 0) {
            unit = static_cast<uint32_t>(line.unit);
            counts.clear();
            lastWasFailedSet = false;
            continue;
        }
        // A failed Set followed by an identical Set is a retry; a retry that fails again keeps the
        // chain going, so a third identical Set folds in as well.
        const bool retry = line.set && lastWasFailedSet && line.report == lastReport;
        // Any other line, a Get for instance, sets this false and ends the chain.
        lastWasFailedSet = line.set && !line.ok;
        if (line.set) lastReport = line.report;
        if (!line.set || retry || line.kind.empty()) continue;
        TakenRequest request;
        request.kind = line.kind;
        request.addressed = !line.address.empty();
        // "@0x2400" skips the '@'; strtoul with base 16 accepts the "0x" prefix and gives 0x2400.
        if (request.addressed) request.address = static_cast<uint32_t>(std::strtoul(line.address.c_str() + 1, nullptr, 16));
        // The second PROGRAM of a unit gets occurrence 2.
        request.occurrence = ++counts[line.kind];
        request.unit = unit;
        reading.requests.push_back(request);
    }
    return reading;
}

std::vector<TakenRequest> RequestsOfUnit(const std::vector<TakenRequest>& requests, uint32_t unit) {
    std::vector<TakenRequest> ofUnit;
    for (const TakenRequest& request : requests)
        if (request.unit == unit) ofUnit.push_back(request);
    return ofUnit;
}

std::string LeftMode(const std::string& text, int device) {
    const std::string tag = "dev" + std::to_string(device) + " LEFT ";
    // rfind takes the device's last LEFT line; the returned text runs to the end of that line.
    const size_t at = text.rfind(tag);
    if (at == std::string::npos) return "";
    const size_t start = at + tag.size();
    const size_t end = text.find_first_of("\r\n", start);   // the record is a text file: CR LF on Windows
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace nuv::reliability
