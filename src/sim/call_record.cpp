/*
 * Writes and reads the text record of device-service calls. CallText builds one call's text:
 * service and method, arguments, then " =" and results, with " err=N" for a failed call.
 * AppendCallLine, FormatStartLine and FormatEndLine put a right-aligned tick in front of each
 * line. ParseCallRecord reads such text back line by line: blank lines and ';' lines are skipped,
 * a START line must come first, and after END nothing else may follow. Each call line is checked
 * against kShapes, which says for each known method what follows " =".
 */
#include "sim/call_record.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "sim/traffic_record.h"

namespace nuv::sim {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";
// After START in a record whose ticks come from a virtual clock.
constexpr const char* kVirtualClockWord = "virtual-time";

// Control characters, space, non-ASCII bytes, the quote and '%' itself are written as %XX. A
// quoted word therefore never holds a space, and Words can split a line on spaces.
bool Escaped(unsigned char c) { return c <= 0x20 || c >= 0x7F || c == '"' || c == '%'; }

// What the text after " = " holds, method by method.
enum class Data { None, Quoted, Bytes };
struct Shape {
    const char* call;      // service and method
    bool returns = true;   // false: nothing after " ="
    int values = 0;        // out-arguments after the result
    Data data = Data::None;
};

// Only these methods may appear in a record. The defaults mean one result and nothing after it.
constexpr Shape kShapes[] = {
    {"hid GetLastError"},
    {"hid GetInterfaceSet"},
    {"hid EnumInterface"},
    {"hid GetInterfaceDetail", true, 1, Data::Quoted},
    {"hid DestroyInterfaceSet", false},
    {"hid OpenDevice"},
    {"hid CloseDevice", false},
    {"hid GetPreparsedData", true, 1},
    {"hid GetCaps", true, 2},
    {"hid FreePreparsedData", false},
    {"hid GetAttributes", true, 3},
    {"hid SetFeature"},
    {"hid GetFeature", true, 0, Data::Bytes},
    {"tree GetLastError"},
    {"tree GetDeviceSet"},
    {"tree EnumDevice", true, 2},
    {"tree GetHardwareIds", true, 1, Data::Quoted},
    {"tree RemoveDevice"},
    {"tree DestroyDeviceSet", false},
    {"tree CmConnectMachine", true, 1},
    {"tree CmLocateRootNode", true, 1},
    {"tree CmReenumerateDevNode"},
    {"tree CmDisconnectMachine"},
};

const Shape* ShapeOf(std::string_view call) {
    for (const Shape& shape : kShapes) {
        const size_t length = std::strlen(shape.call);
        // The name must end the text or be followed by a space, so a longer method name sharing
        // this prefix does not match it.
        if (call.substr(0, length) == shape.call && (call.size() == length || call[length] == ' ')) return &shape;
    }
    return nullptr;
}

// Runs of spaces count as one separator; other whitespace stays part of a word.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] == ' ') ++at;
        const size_t end = text.find(' ', at);
        const size_t stop = end == std::string_view::npos ? text.size() : end;
        if (stop > at) words.push_back(text.substr(at, stop - at));
        at = stop;
    }
    return words;
}

bool ParseNumber(std::string_view word, uint64_t& value) {
    // The spelling CallText::Set writes for kInvalidInfoSet, so that value survives a round trip.
    if (word == "invalid") {
        value = static_cast<uint64_t>(kInvalidInfoSet);
        return true;
    }
    int base = 10;
    // The prefix needs at least one digit after it; "0x" alone is read as decimal and fails.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        word.remove_prefix(2);
        base = 16;
    }
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    // The whole word must be consumed: "12ab" fails, and so does a value past uint64_t.
    return error == std::errc() && end == word.data() + word.size() && !word.empty();
}

// A call's duration: decimal milliseconds above 0, as the recording writes them.
bool ParseTook(std::string_view word, uint32_t& took) {
    // A first digit from 1 to 9 rules out 0, leading zeros and signs: "05" fails, "5" gives 5.
    if (word.empty() || word[0] < '1' || word[0] > '9') return false;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), took);
    return error == std::errc() && end == word.data() + word.size();
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool ParseByte(std::string_view word, char& byte) {
    // Exactly two hex digits of either case: "7f" gives 0x7F.
    if (word.size() != 2 || HexDigit(word[0]) < 0 || HexDigit(word[1]) < 0) return false;
    byte = static_cast<char>(HexDigit(word[0]) * 16 + HexDigit(word[1]));
    return true;
}

bool Unquote(std::string_view word, std::string& text) {
    if (word.size() < 2 || word.front() != '"' || word.back() != '"') return false;
    text.clear();
    for (size_t i = 1; i + 1 < word.size(); ++i) {
        if (word[i] != '%') {
            // A character that Quoted would escape must not appear raw, so each text has only one
            // spelling.
            if (Escaped(static_cast<unsigned char>(word[i]))) return false;
            text += word[i];
            continue;
        }
        char byte = 0;
        // Both digits must lie before the closing quote: "%41" (5 characters) passes at i = 1,
        // while "%4" fails.
        if (i + 3 >= word.size() || !ParseByte(word.substr(i + 1, 2), byte)) return false;
        text += byte;
        i += 2;
    }
    return true;
}

// The results as the shape says, and the "err=N" of a failed call.
bool ParseAnswer(const Shape& shape, std::string_view results, RecordedAnswer& answer) {
    std::vector<std::string_view> words = Words(results);
    // err= counts only as the last word, and it is removed before the results are matched to the
    // shape.
    if (!words.empty() && words.back().substr(0, 4) == "err=") {
        uint64_t error = 0;
        if (!ParseNumber(words.back().substr(4), error) || error > UINT32_MAX) return false;
        answer.failed = true;
        answer.error = static_cast<uint32_t>(error);
        words.pop_back();
    }
    // A method without a result accepts " = err=5" but not " = 0".
    if (!shape.returns) return words.empty();
    size_t at = 0;
    if (words.empty() || !ParseNumber(words[at++], answer.result)) return false;
    for (int i = 0; i < shape.values; ++i) {
        uint64_t value = 0;
        if (at >= words.size() || !ParseNumber(words[at++], value)) return false;
        answer.values.push_back(value);
    }
    // Quoted text is optional, so a call may end after its values.
    if (shape.data == Data::Quoted && at < words.size()) {
        if (!Unquote(words[at++], answer.data)) return false;
        answer.hasData = true;
    }
    // A Bytes answer always has data, even with no bytes, and every remaining word must be one hex
    // byte.
    if (shape.data == Data::Bytes) {
        answer.hasData = true;
        for (char byte = 0; at < words.size(); ++at) {
            if (!ParseByte(words[at], byte)) return false;
            answer.data += byte;
        }
    }
    // Words left over beyond what the shape allows make the answer invalid.
    return at == words.size();
}

void AppendTick(std::string& out, uint32_t tick) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, tick).ptr;
    const size_t length = static_cast<size_t>(end - digits);
    // Pads to 10 columns, the digits of the largest uint32_t, so every tick lines up.
    if (length < 10) out.append(10 - length, ' ');
    out.append(digits, length);
}

bool Fail(std::string& error, size_t line, const std::string& why) {
    error = "line " + std::to_string(line) + " " + why;
    return false;
}

}  // namespace

CallText& CallText::Begin(const char* service, const char* method) {
    // Drops any earlier text, so one CallText can be reused for each call.
    text_.clear();
    text_ += service;
    text_ += ' ';
    text_ += method;
    return *this;
}

CallText& CallText::Number(uint64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text_ += ' ';
    text_.append(digits, end);
    return *this;
}

CallText& CallText::Hex(uint32_t value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
    text_ += " 0x";
    // to_chars writes lowercase without leading zeros; the digits are raised to uppercase, so
    // 43981 appears as 0xABCD.
    for (const char* c = digits; c != end; ++c) text_ += static_cast<char>(*c >= 'a' ? *c - 'a' + 'A' : *c);
    return *this;
}

CallText& CallText::Set(DeviceInfoSet set) {
    if (set == kInvalidInfoSet) return Word("invalid");
    return Number(set);
}

CallText& CallText::Bytes(const uint8_t* bytes, size_t count) {
    AppendReportBytes(text_, bytes, count);
    return *this;
}

CallText& CallText::Quoted(const char* bytes, size_t count) {
    text_ += " \"";
    for (size_t i = 0; i < count; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (!Escaped(c)) {
            text_ += static_cast<char>(c);
            continue;
        }
        text_ += '%';
        text_ += kDigits[c >> 4];
        text_ += kDigits[c & 0x0F];
    }
    text_ += '"';
    return *this;
}

CallText& CallText::Word(const char* word) {
    text_ += ' ';
    text_ += word;
    return *this;
}

CallText& CallText::Results() {
    text_ += " =";
    return *this;
}

CallText& CallText::Error(uint32_t error) {
    text_ += " err=";
    char digits[16];
    // Decimal, which ParseAnswer reads back through ParseNumber.
    text_.append(digits, std::to_chars(digits, digits + sizeof digits, error).ptr);
    return *this;
}

std::string FormatStartLine(uint32_t tick, RecordClock clock) {
    std::string line;
    AppendTick(line, tick);
    return line + (clock == RecordClock::Virtual ? " START " + std::string(kVirtualClockWord) : " START");
}

std::string FormatEndLine(uint32_t tick) {
    std::string line;
    AppendTick(line, tick);
    return line + " END";
}

void AppendCallLine(std::string& out, uint32_t tick, uint32_t tookMs, const std::string& callAndResults) {
    AppendTick(out, tick);
    // A zero duration is left out, which is why ParseTook refuses 0: a written '+' always carries
    // a duration above 0.
    if (tookMs != 0) {
        char digits[16];
        out += " +";
        out.append(digits, std::to_chars(digits, digits + sizeof digits, tookMs).ptr);
    }
    out += ' ';
    out += callAndResults;
}

bool ParseCallRecord(const std::string& text, CallRecord& record, std::string& error) {
    CallRecord read;
    bool started = false;
    size_t number = 0;
    for (size_t at = 0; at < text.size();) {
        // A last line without a newline ends at the text's end, since npos is clamped to the size.
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line(text.data() + at, end - at);
        at = end + 1;
        // Counts every line of text, blank and comment lines included, for the "line N" of an
        // error.
        ++number;
        // Accepts CRLF line ends.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string_view::npos || line[first] == ';') continue;
        // Only blank and ';' lines may follow END.
        if (read.complete) return Fail(error, number, "follows the END line");
        const size_t space = line.find(' ', first);
        uint64_t tick = 0;
        // The tick is decimal or 0x hex within 32 bits, and it may begin with 0 only when it is 0
        // itself, so "007" and "0x10" are refused.
        if (space == std::string_view::npos || !ParseNumber(line.substr(first, space - first), tick) ||
            tick > UINT32_MAX || (line[first] == '0' && space - first > 1)) {
            return Fail(error, number, "does not begin with a tick");
        }
        std::string_view rest = line.substr(space + 1);
        // Only the first START is taken. A second one falls through and fails as an unknown call.
        if ((rest == "START" || rest == std::string("START ") + kVirtualClockWord) && !started) {
            read.startTick = static_cast<uint32_t>(tick);
            read.clock = rest == "START" ? RecordClock::Real : RecordClock::Virtual;
            started = true;
            continue;
        }
        if (!started) return Fail(error, number, "comes before the START line");
        if (rest == "END") {
            read.complete = true;
            continue;
        }
        uint32_t took = 0;
        if (!rest.empty() && rest[0] == '+') {
            const size_t end = rest.find(' ');
            // The duration runs up to the next space. START at 4294967290 followed by a call at
            // tick 5 is a distance of 11 on the counter, so "+20" there is refused.
            if (!ParseTook(rest.substr(1, end == std::string_view::npos ? rest.size() : end - 1), took))
                return Fail(error, number, "has no milliseconds after its \"+\"");
            // Ticks wrap: the distance from START is taken on the counter.
            if (took > static_cast<uint32_t>(tick) - read.startTick)
                return Fail(error, number, "has a call made before the START line");
            // With no space after the duration nothing is left, and ShapeOf then fails.
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
        // The first " =" splits the call from its results; quoted arguments have their spaces
        // escaped, so none can hold one.
        const size_t equals = rest.find(" =");
        const Shape* shape = ShapeOf(rest);
        if (shape == nullptr) return Fail(error, number, "is no call of the device services");
        // " =" must end the line or be followed by a space: "hid CloseDevice =" passes, while "hid
        // OpenDevice =5" fails.
        if (equals == std::string_view::npos || (equals + 2 < rest.size() && rest[equals + 2] != ' '))
            return Fail(error, number, "has no \" = \" before its results");
        RecordedCall call;
        call.tick = static_cast<uint32_t>(tick);
        call.tookMs = took;
        // Keeps the arguments, but neither the tick nor the duration, which have their own fields.
        call.call.assign(rest.substr(0, equals));
        call.line = number;
        // The results keep their leading space, which Words drops.
        if (!ParseAnswer(*shape, rest.substr(equals + 2), call.answer))
            return Fail(error, number, "has results that " + std::string(shape->call) + " does not give");
        read.calls.push_back(std::move(call));
    }
    // A record without END is accepted with complete left false; only a missing START fails.
    if (!started) return Fail(error, number, "ends the file without a START line");
    // record changes only on success, and a failure leaves it as it was.
    record = std::move(read);
    return true;
}

}  // namespace nuv::sim
