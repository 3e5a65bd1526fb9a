/*
 * Keeps a bounded window of feature-report traffic in memory. Once WriteTo has opened a file, it
 * also writes every entry and every LEFT and UNIT note as one LF-ended text line, flushed at once.
 * Add is the only way entries enter, and Successful filters only the window, so it sees only
 * reports that have not yet been trimmed. The Format functions build the text lines and can also
 * be called on their own.
 */
#include "sim/traffic_record.h"

#include <cstddef>
#include <cstdio>

namespace nuv::sim {

// Trimmed by half the bound at a time, so each report is moved once at most on average.
void TrafficRecord::Add(const TrafficEntry& entry) {
    // With kept_ = 4 nothing is trimmed until 8 entries are held; the ninth Add drops the oldest 4
    // and then appends, leaving 5. With kept_ = 0 only the newest entry stays.
    if (entries_.size() >= 2 * kept_) {
        const size_t drop = entries_.size() - kept_;
        entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(drop));
        dropped_ += drop;
    }
    entries_.push_back(entry);
    // The line is flushed on every Add, so the file holds every report even after it has left
    // memory.
    if (file_.is_open()) file_ << FormatTrafficLine(entry) << '\n' << std::flush;
}

bool TrafficRecord::WriteTo(const std::string& path) {
    // Binary: the same LF-ended lines on every host, as its readers expect.
    file_.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
    return file_.is_open();
}

std::vector<TrafficEntry> TrafficRecord::Successful(Direction direction, DeviceHandle handle) const {
    std::vector<TrafficEntry> result;
    for (const TrafficEntry& entry : entries_) {
        // A handle of 0 matches any handle.
        if (entry.ok && entry.direction == direction && (handle == 0 || entry.handle == handle)) {
            result.push_back(entry);
        }
    }
    return result;
}

// A run records thousands of reports: the bytes are written by hand, not by snprintf.
void AppendReportBytes(std::string& line, const uint8_t* bytes, size_t count) {
    // Each byte takes three characters, so the line is sized once and filled through a pointer:
    // byte 0x5A appends " 5A".
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const size_t at = line.size();
    line.resize(at + 3 * count);
    char* out = line.data() + at;
    for (size_t i = 0; i < count; ++i) {
        *out++ = ' ';
        *out++ = kDigits[bytes[i] >> 4];
        *out++ = kDigits[bytes[i] & 0x0F];
    }
}

std::string FormatTrafficLine(const TrafficEntry& entry) {
    char head[80];
    // Fixed widths keep the columns aligned: the tick takes 10 columns and the handle 6, "ok  " is
    // padded to the width of FAIL, and four blanks stand in for BOOT.
    std::snprintf(head, sizeof head, "%10u %6llu dev%d %s %s %s", entry.tick,
                  static_cast<unsigned long long>(entry.handle), entry.device,
                  entry.direction == Direction::Set ? "SET" : "GET", entry.ok ? "ok  " : "FAIL",
                  entry.bootRegion ? "BOOT" : "    ");
    std::string line = head;
    line.reserve(line.size() + 3 * entry.report.size() + 24);
    AppendReportBytes(line, entry.report.data(), entry.report.size());
    // Only a Set that the firmware took as a request names it, and the address is added only when
    // the request has a nonzero length.
    if (entry.direction == Direction::Set && entry.request.kind != RequestKind::None) {
        line += std::string("  ") + RequestKindName(entry.request.kind);
        char address[24];
        std::snprintf(address, sizeof address, " @0x%X", static_cast<unsigned>(entry.request.address));
        if (entry.request.length != 0) line += address;
    }
    return line;
}

void TrafficRecord::NoteLeft(int device, const std::string& mode) {
    if (file_.is_open()) file_ << FormatLeftLine(device, mode) << '\n' << std::flush;
}

std::string FormatLeftLine(int device, const std::string& mode) {
    char line[64];
    // The 17 blanks match the tick and handle columns of a report line (10, a space, 6), so "dev"
    // lines up under the report lines.
    std::snprintf(line, sizeof line, "%17s dev%d LEFT %s", "", device, mode.c_str());
    return line;
}

void TrafficRecord::NoteUnit(int device, int unit) {
    if (file_.is_open()) file_ << FormatUnitLine(device, unit) << '\n' << std::flush;
}

std::string FormatUnitLine(int device, int unit) {
    char line[64];
    std::snprintf(line, sizeof line, "%17s dev%d UNIT %d", "", device, unit);
    return line;
}

}  // namespace nuv::sim
