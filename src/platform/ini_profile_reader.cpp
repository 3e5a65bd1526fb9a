#include "platform/ini_profile_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace nuv {

namespace {

constexpr std::size_t kMaxValueLength = 2047;   // what a 2048-byte buffer holds

// Ctrl-Z, the end-of-file mark of old editors, counts as a blank.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\x1A';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view UpToZero(std::string_view text) { return text.substr(0, text.find('\0')); }

// A section or key name as written in the file: blanks around it dropped, then
// cut at a zero byte (so a blank in front of that byte stays part of the name).
std::string_view NameInFile(std::string_view raw) { return UpToZero(Trim(raw)); }

// A name asked for: it ends at a zero byte, as a C string would, and blanks around it are dropped.
std::string_view WantedName(std::string_view asked) { return Trim(UpToZero(asked)); }

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

// Every CR and every LF ends a line: a stray CR inside a CRLF file must not
// glue two entries together.
std::string_view NextLine(std::string_view& rest) {
    const std::size_t end = rest.find_first_of("\r\n");
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return line;
}

// The name of a "[name]" line, up to its last closing bracket, with blanks
// inside the brackets dropped ("[ DEVICE ]" is DEVICE); nullopt for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    if (line.empty() || line.front() != '[') return std::nullopt;
    const std::size_t close = line.rfind(']');
    if (close == std::string_view::npos || close == 0) return std::nullopt;
    return NameInFile(line.substr(1, close - 1));
}

struct Entry {
    std::string_view name;
    std::optional<std::string_view> value;   // none: a line without '='
};

Entry ParseEntry(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return {NameInFile(line), std::nullopt};
    return {NameInFile(line.substr(0, equals)), Trim(line.substr(equals + 1))};
}

// Matching quotation marks around the whole value are dropped.
std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// What the caller's zero-terminated buffer shows: up to the first zero byte, at most 2047 bytes.
std::string Limit(std::string_view text) { return std::string(UpToZero(text).substr(0, kMaxValueLength)); }

// Values are handed out in the ANSI code page, here Windows-1252 (western
// Windows); a character of a Unicode file outside it becomes '?'.
constexpr char kNotInCodePage = '?';

// The characters of the bytes 0x80 to 0x9F; the five unused bytes stand for
// the control characters of their own number.
constexpr std::array<char16_t, 32> kCodePageRow80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// One UTF-16 unit in the code page. Each half of a surrogate pair is a
// character of its own, and outside the code page.
char InCodePage(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
    const auto found = std::find(kCodePageRow80.begin(), kCodePageRow80.end(), unit);
    if (found == kCodePageRow80.end()) return kNotInCodePage;
    return static_cast<char>(0x80 + (found - kCodePageRow80.begin()));
}

std::string FromUtf16(std::string_view bytes, bool bigEndian) {
    std::string text;
    text.reserve(bytes.size() / 2);
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {   // an odd last byte is no character
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        text += InCodePage(static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    return text;
}

// How many continuation bytes follow a lead byte; 0 for a byte that starts no character.
int ContinuationCount(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 1;
    if (lead >= 0xE0 && lead <= 0xEF) return 2;
    if (lead >= 0xF0 && lead <= 0xF4) return 3;
    return 0;
}

// Whether the bits taken so far can still end in a character: no overlong
// form, no surrogate, nothing beyond U+10FFFF.
bool StillPossible(int count, int taken, char32_t bits) {
    if (count == 2 && taken == 1) return bits >= 0x20 && !(bits >= 0x360 && bits <= 0x37F);   // U+D800..DFFF
    if (count == 3 && taken == 1) return bits >= 0x10 && bits < 0x110;
    return true;
}

// The character at `at`, moving past it; nullopt for a malformed sequence,
// which is one '?' with the bytes taken before it went wrong, or with all the
// rest when the text ends inside it (as the Windows decoder counts them).
std::optional<char32_t> NextUtf8Char(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) return lead;
    const int count = ContinuationCount(lead);
    if (count == 0) return std::nullopt;
    if (text.size() - at < static_cast<std::size_t>(count)) {
        at = text.size();
        return std::nullopt;
    }
    char32_t bits = lead & (0x3F >> count);
    for (int taken = 1; taken <= count; ++taken) {
        const auto next = static_cast<unsigned char>(text[at]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        bits = (bits << 6) | (next & 0x3F);
        ++at;
        if (!StillPossible(count, taken, bits)) return std::nullopt;
    }
    return bits;
}

std::string FromUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const std::optional<char32_t> c = NextUtf8Char(bytes, at);
        if (!c) text += kNotInCodePage;
        else if (*c > 0xFFFF) text.append(2, kNotInCodePage);   // a surrogate pair
        else text += InCodePage(static_cast<char16_t>(*c));
    }
    return text;
}

// The file as text in the code page: a file that starts with a UTF-8 or UTF-16
// byte-order mark is converted, any other is taken byte for byte.
std::string TextInCodePage(std::string_view content) {
    if (content.starts_with("\xEF\xBB\xBF")) return FromUtf8(content.substr(3));
    if (content.starts_with("\xFF\xFE")) return FromUtf16(content.substr(2), false);
    if (content.starts_with("\xFE\xFF")) return FromUtf16(content.substr(2), true);
    return std::string(content);
}

// Trailing blanks of the default are not returned.
std::string DefaultResult(std::string_view defaultText) {
    while (!defaultText.empty() && defaultText.back() == ' ') defaultText.remove_suffix(1);
    return Limit(defaultText);
}

// Only the first section of a name is searched, and its first entry of a name decides.
std::optional<std::string_view> FindValue(std::string_view content, std::string_view section,
                                          std::string_view key) {
    bool inSection = false;
    while (!content.empty()) {
        const std::string_view line = Trim(NextLine(content));
        if (line.empty()) continue;
        if (auto name = SectionName(line)) {
            if (inSection) return std::nullopt;
            inSection = SameName(*name, section);
            continue;
        }
        if (!inSection) continue;
        const Entry entry = ParseEntry(line);
        if (SameName(entry.name, key)) return entry.value;
    }
    return std::nullopt;
}

}  // namespace

bool IsReadableProfile(const std::string& content) {
    const std::string text = TextInCodePage(content);
    std::string_view rest = text;
    bool onlyBlanksAndComments = true;
    while (!rest.empty()) {
        const std::string_view line = Trim(NextLine(rest));
        if (line.empty() || line.front() == ';') continue;
        const auto name = SectionName(line);
        if (name && !name->empty()) return true;
        onlyBlanksAndComments = false;
    }
    return onlyBlanksAndComments;
}

std::string LookUpProfileString(const std::string& content, const std::string& section,
                                const std::string& key, const std::string& defaultText) {
    const std::string_view wantedSection = WantedName(section);
    const std::string_view wantedKey = WantedName(key);
    // A nameless section is never found, not even the keys in front of the first section.
    if (wantedSection.empty() || wantedKey.empty()) return DefaultResult(defaultText);
    const std::string text = TextInCodePage(content);
    const auto value = FindValue(text, wantedSection, wantedKey);
    if (!value) return DefaultResult(defaultText);
    return Limit(Unquote(*value));
}

std::string IniProfileReader::ReadString(const std::string& filePath, const std::string& section,
                                         const std::string& key, const std::string& defaultText) {
    // A file that cannot be read (missing, a folder, no rights) gives the default.
    std::string content;
    std::string reason;
    if (!files_.ReadWholeFile(filePath, content, reason)) return DefaultResult(defaultText);
    return LookUpProfileString(content, section, key, defaultText);
}

}  // namespace nuv
