/*
 * Checks a description's whole text before any value is read. Any byte outside text refuses the
 * file at once. Otherwise a leading byte order mark is dropped and each line goes through one
 * LayoutCheck, which remembers the current section and the keys already given in it, and asks the
 * caller's KnownKey whether a key belongs there. The first bad line stops the walk and leaves one
 * error line naming the file. On success the section names come back in file order, and
 * IsDescriptionSection decides which headers count.
 */
#include "sim/description_layout.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

#include "sim/description_reader.h"

namespace nuv::sim {

namespace {

const std::string kByteOrderMark = "\xEF\xBB\xBF";

// A number from 1 up, without a leading zero, at the start of text; its length, or 0.
size_t CountAt(const std::string& text, size_t at) {
    size_t end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    // At most four digits, so a count runs from 1 to 9999; "DEVICE01" gives 0 for its leading
    // zero, "DEVICE12" gives 2.
    const bool ok = end > at && end - at <= 4 && text[at] != '0';
    return ok ? end - at : 0;
}

// Bytes from 0x80 up pass as text, so UTF-8 content is accepted; DEL and control bytes other than
// tab, CR and LF are not.
bool IsTextByte(unsigned char c) { return (c >= 0x20 && c != 0x7F) || c == '\t' || c == '\r' || c == '\n'; }

// The first byte that no text file holds, as "byte 0xNN at offset N", or empty.
std::string FirstBinaryByte(const std::string& content) {
    for (size_t i = 0; i < content.size(); ++i) {
        const auto c = static_cast<unsigned char>(content[i]);
        if (IsTextByte(c)) continue;
        char text[64];
        std::snprintf(text, sizeof text, "byte 0x%02X at offset %zu", c, i);
        return text;
    }
    return "";
}

class LayoutCheck {
public:
    LayoutCheck(const std::string& file, const KnownKey& known) : file_(file), known_(known) {}

    // Lines are trimmed first, so indented comments and headers count; blank and ';' lines pass
    // even before the first section.
    bool Line(const std::string& raw) {
        const std::string line = TrimBlanks(raw);
        if (line.empty() || line[0] == ';') return true;
        if (line[0] == '[') return Section(line);
        if (section_.empty()) return Refuse(line + " stands before any section");
        // Only the first '=' splits the line, so a value may itself hold '='.
        const auto equals = line.find('=');
        if (equals == std::string::npos) return Refuse("[" + section_ + "] " + line + " is not a KEY=VALUE line");
        // The key is upper-cased after trimming, so "Devices = 2" and "DEVICES=2" are the same key
        // and the second is refused as a repeat.
        const std::string key = UpperCase(TrimBlanks(line.substr(0, equals)));
        if (!known_(section_, key)) return Refuse("[" + section_ + "] " + line + " is not a known key");
        if (!keys_.insert(key).second) return Refuse("[" + section_ + "] " + line + " gives " + key + " a second time");
        return true;
    }

    std::vector<std::string> sections;
    std::string error;

private:
    bool Section(const std::string& line) {
        // Anything shorter than "[X]" or not closing with ']' gives an empty name, which
        // IsDescriptionSection refuses; blanks inside the brackets are kept and so refused too.
        const std::string name = line.size() > 2 && line.back() == ']' ? line.substr(1, line.size() - 2) : "";
        if (!IsDescriptionSection(name)) {
            return Refuse(line + " is not a section of a description ([SIMULATION], [DEVICEn] or [DEVICEn.UNITk])");
        }
        // A repeated section is refused even when other sections stand between the two.
        if (std::find(sections.begin(), sections.end(), name) != sections.end()) return Refuse(line + " stands twice");
        sections.push_back(name);
        section_ = name;
        // Repeats are tracked per section, so the same key may stand once in each section.
        keys_.clear();
        return true;
    }

    bool Refuse(const std::string& what) {
        error = DescriptionErrorLine(file_, what);
        return false;
    }

    const std::string& file_;
    const KnownKey& known_;
    std::string section_;
    std::set<std::string> keys_;
};

}  // namespace

bool IsDescriptionSection(const std::string& name) {
    if (name == "SIMULATION") return true;
    const std::string device = "DEVICE", unit = ".UNIT";
    if (name.rfind(device, 0) != 0) return false;
    // Worked case "DEVICE3.UNIT12": n is 1, rest is 7, ".UNIT" matches at 7, k is 2 at 12, and 7 +
    // 5 + 2 equals the length 14, so true.
    const size_t n = CountAt(name, device.size());
    if (n == 0) return false;
    const size_t rest = device.size() + n;
    if (rest == name.size()) return true;
    if (name.compare(rest, unit.size(), unit) != 0) return false;
    const size_t k = CountAt(name, rest + unit.size());
    return k != 0 && rest + unit.size() + k == name.size();
}

bool CheckDescriptionLayout(const std::string& file, const std::string& content, const KnownKey& known,
                            std::vector<std::string>& sections, std::string& error) {
    // The whole content is scanned before any line, so a binary file is reported as such rather
    // than by its first odd line.
    const std::string binary = FirstBinaryByte(content);
    if (!binary.empty()) {
        error = DescriptionErrorLine(file, "is not a text file (" + binary + ")");
        return false;
    }
    // The mark is dropped only at offset 0.
    const bool marked = content.rfind(kByteOrderMark, 0) == 0;
    std::istringstream lines(marked ? content.substr(kByteOrderMark.size()) : content);
    LayoutCheck check(file, known);
    // getline splits on LF only; a CR left at a line's end is removed by TrimBlanks inside Line.
    for (std::string line; std::getline(lines, line);) {
        if (!check.Line(line)) {
            error = check.error;
            return false;
        }
    }
    // sections is written only on success; on failure it keeps what the caller passed.
    sections = check.sections;
    return true;
}

}  // namespace nuv::sim
