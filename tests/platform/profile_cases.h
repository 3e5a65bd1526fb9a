// Tricky profile files with what the Windows profile reader returns for them.
// Shared by the tests of our own reader and of the platform's reader.
//
// Where the two readers still differ, no row can hold both answers:
// - A character outside the code page becomes '?' in ours; Windows turns some
//   into a look-alike first (U+0100 into "A", the ideographic space into a
//   blank) by a best-fit table that only its conversion has.
// - An odd last byte of a UTF-16 file is no character for ours; the reader
//   under Wine shows it as one.
// - Ours always hands out Windows-1252; Windows uses the system's ANSI code
//   page, which the Windows test checks to be that one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nuv::testing {

struct ProfileCase {
    std::string name;
    std::string content;
    std::string section;
    std::string key;
    std::string defaultText;
    std::string expected;
};

// The UTF-16 code units of a text, without byte-order mark.
inline std::string Utf16(std::u16string_view text, bool bigEndian = false) {
    std::string bytes;
    for (const char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

inline std::vector<ProfileCase> ProfileCases() {
    using namespace std::literals;   // "..."s keeps the zero bytes inside a text
    const std::string longValue(3000, 'v');
    const std::string fullValue(2047, 'w');
    const std::string zeroPadding(64, '\0');
    return {
        {"EmptyFile", "", "MAIN", "HWID", "dflt", "dflt"},
        {"MissingSection", "[OTHER]\r\nHWID=x\r\n", "MAIN", "HWID", "dflt", "dflt"},
        {"MissingKey", "[MAIN]\r\nREPORTID=1\r\n", "MAIN", "HWID", "dflt", "dflt"},
        {"KeyOfNextSectionNotSeen", "[A]\r\nK=1\r\n[B]\r\nX=2\r\n", "B", "K", "dflt", "dflt"},
        {"NamesIgnoreCase", "[Main]\r\nhWiD=abc\r\n", "MAIN", "HWID", "", "abc"},
        {"LowerCaseLookup", "[DELAY]\r\nMSEC=500\r\n", "delay", "msec", "", "500"},
        {"BlanksAroundKeyAndValue", "[A]\r\n   K   =   two  inner  blanks   \r\n", "A", "K", "", "two  inner  blanks"},
        {"EmptyValueIsNotDefault", "[A]\r\nK=\r\n", "A", "K", "dflt", ""},
        {"BlankValueIsEmpty", "[A]\r\nK =    \r\n", "A", "K", "dflt", ""},
        {"DoubleQuotesRemoved", "[A]\r\nK=\"  quoted  \"\r\n", "A", "K", "", "  quoted  "},
        {"SingleQuotesRemoved", "[A]\r\nK='single'\r\n", "A", "K", "", "single"},
        {"QuotesAfterBlanksRemoved", "[A]\r\nK=   \"x\"   \r\n", "A", "K", "", "x"},
        {"EmptyQuotes", "[A]\r\nK=\"\"\r\n", "A", "K", "dflt", ""},
        {"MismatchedQuotesKept", "[A]\r\nK=\"abc'\r\n", "A", "K", "", "\"abc'"},
        {"OpeningQuoteOnlyKept", "[A]\r\nK=\"abc\r\n", "A", "K", "", "\"abc"},
        {"InnerQuotesKept", "[A]\r\nK=a \"b\" c\r\n", "A", "K", "", "a \"b\" c"},
        {"EqualsInValueKept", "[A]\r\nK=a=b\r\n", "A", "K", "", "a=b"},
        {"LineFeedOnly", "[A]\nJ=1\nK=2\n", "A", "K", "", "2"},
        {"MixedLineEnds", "[A]\r\nJ=1\nK=2\r\n", "A", "K", "", "2"},
        {"StrayCarriageReturnEndsLine", "[CLOSEAPP]\r\nPASS=1\rFAIL=0\r\n", "CLOSEAPP", "PASS", "", "1"},
        {"KeyAfterStrayCarriageReturn", "[CLOSEAPP]\r\nPASS=1\rFAIL=0\r\n", "CLOSEAPP", "FAIL", "", "0"},
        {"CarriageReturnsWithFinalLineFeed", "[DELAY]\rOTHER=1\rMSEC=500\n", "DELAY", "MSEC", "", "500"},
        {"NoFinalLineFeed", "[A]\r\nK=last", "A", "K", "", "last"},
        {"CommentLineIgnored", "[A]\r\n;K=commented\r\nK=real\r\n", "A", "K", "", "real"},
        {"SemicolonInValueKept", "[A]\r\nK=value ; not a comment\r\n", "A", "K", "", "value ; not a comment"},
        {"BlankLinesBetween", "\r\n[A]\r\n\r\n\r\nK=1\r\n\r\n", "A", "K", "", "1"},
        {"BlanksInsideBrackets", "[ DEVICE ]\r\nNEEDERASE=0\r\n", "DEVICE", "NEEDERASE", "1", "0"},
        {"TabsInsideBrackets", "[\tCLOSEAPP\t]\r\nPASS=0\r\n", "CLOSEAPP", "PASS", "1", "0"},
        {"BlankBeforeClosingBracket", "[MAIN ]\r\nREPORTID=91\r\n", "MAIN", "REPORTID", "90", "91"},
        {"CtrlZInsideBracketsIsBlank", "[\x1A" "A\x1A]\r\nK=1\r\n", "A", "K", "", "1"},
        {"InnerBlanksOfSectionNameKept", "[ A  B ]\r\nK=1\r\n", "A  B", "K", "", "1"},
        {"SectionNameUpToLastBracket", "[ A ]]\r\nK=1\r\n", "A ]", "K", "", "1"},
        {"TextAfterClosingBracketIgnored", "[DEVICE] ; flash settings\r\nNEEDERASE=0\r\n", "DEVICE", "NEEDERASE", "1", "0"},
        {"NamelessSectionNeverFound", "[ ]\r\nK=1\r\n", "", "K", "dflt", "dflt"},
        {"ZeroByteEndsSectionName", "[A\0B]\r\nK=1\r\n"s, "A", "K", "", "1"},
        {"ZeroByteEndsKeyName", "[A]\r\nK\0junk=1\r\n"s, "A", "K", "", "1"},
        {"BlankBeforeZeroByteStaysInName", "[A]\r\nK \0=1\r\n"s, "A", "K", "dflt", "dflt"},
        {"KeyBeforeAnySectionIgnored", "K=early\r\n[A]\r\nX=1\r\n", "A", "K", "dflt", "dflt"},
        {"DuplicateKeyFirstWins", "[A]\r\nK=first\r\nK=second\r\n", "A", "K", "", "first"},
        {"DuplicateSectionFirstWins", "[A]\r\nK=first\r\n[B]\r\nX=1\r\n[a]\r\nK=second\r\n", "A", "K", "", "first"},
        {"LongValueCut", "[A]\r\nK=" + longValue + "\r\n", "A", "K", "", longValue.substr(0, 2047)},
        {"LongestValueWhole", "[A]\r\nK=" + fullValue + "\r\n", "A", "K", "", fullValue},
        {"EightBitBytesKept", "[A]\r\nK=caf\xE9 \xFC\x80 end\r\n", "A", "K", "", "caf\xE9 \xFC\x80 end"},
        {"ZeroByteEndsValue", std::string("[A]\r\nK=ab\0cd\r\nL=2\r\n", 19), "A", "K", "", "ab"},
        {"KeyAfterZeroByteFound", std::string("[A]\r\nK=ab\0cd\r\nL=2\r\n", 19), "A", "L", "", "2"},
        // Zero bytes and other control bytes are read past, a line at a time;
        // in front of a name they make it another name.
        {"ZeroPaddingAfterLastLine", "[DELAY]\r\nMSEC=500\r\n" + zeroPadding, "DELAY", "MSEC", "", "500"},
        {"ZeroPaddingAfterLastValue", "[DELAY]\r\nMSEC=500" + zeroPadding, "DELAY", "MSEC", "", "500"},
        {"ZeroBytesLineBetweenEntries", "[A]\r\nJ=1\r\n\0\0\0\0\r\nK=2\r\n"s, "A", "K", "", "2"},
        {"ZeroBytesLineBetweenSections", "[A]\r\nJ=1\r\n\0\0\0\0\r\n[B]\r\nK=2\r\n"s, "B", "K", "", "2"},
        {"ZeroBytesLineBeforeFirstSection", "\0\0\0\r\n[A]\r\nK=2\r\n"s, "A", "K", "", "2"},
        {"ZeroBytesAfterSectionLine", "[A]\0\0\r\nK=2\r\n"s, "A", "K", "", "2"},
        {"ZeroBytesInFrontOfSectionHideIt", "[A]\r\nJ=1\r\n\0\0[B]\r\nK=2\r\n"s, "B", "K", "dflt", "dflt"},
        {"ControlBytesLineBetweenEntries", "[A]\r\n\x01\x02\x1B[0m\x7F\r\nK=2\r\n", "A", "K", "", "2"},
        {"ControlBytesLineBeforeFirstSection", "\x01\x02\x03\r\n[A]\r\nK=2\r\n", "A", "K", "", "2"},
        {"ControlByteInFrontOfSectionHidesIt", "\x01[A]\r\nK=2\r\n", "A", "K", "dflt", "dflt"},
        {"ControlByteInFrontOfKeyHidesIt", "[A]\r\n\x01K=2\r\n", "A", "K", "dflt", "dflt"},
        {"Utf8MarkBeforeFirstSection", "\xEF\xBB\xBF[A]\r\nK=1\r\n", "A", "K", "dflt", "1"},
        {"CtrlZAfterLastValueIsBlank", "[DELAY]\r\nMSEC=500\x1A", "DELAY", "MSEC", "", "500"},
        {"CtrlZAroundKeyAndValueIsBlank", "\x1A[A]\r\n\x1AK\x1A=\x1A" "1\r\n", "A", "K", "", "1"},
        {"CtrlZInsideValueKept", "[A]\r\nK=1\x1A" "2\r\n", "A", "K", "", "1\x1A" "2"},
        {"OtherControlsAndNoBreakSpaceKept", "[A]\r\nK=\xA0x\x1C\r\n", "A", "K", "", "\xA0x\x1C"},
        {"Utf16LittleEndianFile", "\xFF\xFE" + Utf16(u"[DEVICE]\r\nNEEDERASE=0\r\n"), "DEVICE", "NEEDERASE", "1", "0"},
        {"Utf16BigEndianFile", "\xFE\xFF" + Utf16(u"[DEVICE]\r\nNEEDERASE=0\r\n", true), "DEVICE", "NEEDERASE", "1", "0"},
        {"Utf16WithoutMarkNotRead", Utf16(u"[DEVICE]\r\nNEEDERASE=0\r\n"), "DEVICE", "NEEDERASE", "1", "1"},
        {"Utf16TextInCodePage", "\xFF\xFE" + Utf16(u"[OPTION]\r\nTITLENAME=Caf\u00E9 \u20AC\u0152\u0081 \u4E2D \U0001F600 \u0085\uFEFF\r\n"),
         "OPTION", "TITLENAME", "", "Caf\xE9 \x80\x8C\x81 ? ?? ??"},
        {"Utf16ZeroCharacterEndsValue", "\xFF\xFE" + Utf16(u"[A]\r\nK=a\0b\r\nL=2\r\n"sv), "A", "L", "", "2"},
        {"Utf8TextInCodePage", "\xEF\xBB\xBF[OPTION]\r\nTITLENAME=Caf\xC3\xA9 \xE2\x82\xAC\xC5\x92\xC2\x81 \xE4\xB8\xAD \xF0\x9F\x98\x80\r\n",
         "OPTION", "TITLENAME", "", "Caf\xE9 \x80\x8C\x81 ? ??"},
        {"Utf8MalformedBytesMarked", "\xEF\xBB\xBF[A]\r\nK=|\xE9!|\xE2\x82|\xC0\xAF|\xE0\x80\xAF|\xED\xA0\x80|\xF4\x90\x80\x80|\r\n",
         "A", "K", "", "|?!|?|??|??|??|???|"},
        {"Utf8EndingInsideCharacter", "\xEF\xBB\xBF[A]\r\nK=|\xF0\x9Fx", "A", "K", "", "|?"},
        {"DefaultTrailingBlanksDropped", "[A]\r\n", "A", "K", "dflt   ", "dflt"},
    };
}

}  // namespace nuv::testing
