/*
 * Checks the text against the number grammar by hand, position by position, and only then hands
 * the checked span to std::from_chars, so any text the scan refuses (letters such as those of
 * "inf" or "nan" included) never reaches it.
 */
#include "app/float_conversion.h"

#include <charconv>
#include <cstddef>

namespace nuv {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipDigits(const std::string& text, std::size_t pos) {
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    return pos;
}

std::size_t SkipBlanks(const std::string& text, std::size_t pos) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    return pos;
}

}  // namespace

double ConvertToFloat(const std::string& text) {
    const std::size_t first = SkipBlanks(text, 0);
    std::size_t pos = first;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    const std::size_t mantissa = pos;
    pos = SkipDigits(text, pos);
    // A point with no digit on either side, as in "." or "-.", leaves this false and is refused;
    // "2." and ".5" pass.
    bool digits = pos > mantissa;
    if (pos < text.size() && text[pos] == '.') {
        const std::size_t fraction = ++pos;
        pos = SkipDigits(text, pos);
        digits = digits || pos > fraction;
    }
    if (!digits) throw FloatConversionError(text);
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
        const std::size_t exponent = pos;
        pos = SkipDigits(text, pos);
        // An exponent mark with no digits after it, as in "1e" or "1e+", refuses the whole text.
        if (pos == exponent) throw FloatConversionError(text);
    }
    const std::size_t end = pos;
    // Only blanks may follow; "1.5x" is refused.
    if (SkipBlanks(text, end) != text.size()) throw FloatConversionError(text);

    // from_chars takes no leading '+'.
    const std::size_t start = text[first] == '+' ? first + 1 : first;
    double value = 0;
    const auto [stop, error] = std::from_chars(text.data() + start, text.data() + end, value);
    // An out-of-range value such as "1e999" makes from_chars report result_out_of_range, which is
    // refused too.
    if (error != std::errc() || stop != text.data() + end) throw FloatConversionError(text);
    return value;
}

}  // namespace nuv
