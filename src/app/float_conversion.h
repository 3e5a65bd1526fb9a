// Strict text-to-number conversion of version numbers.
#pragma once

#include <string>

#include "app/input_refused.h"

namespace nuv {

// Raised for a text that is not a decimal number.
class FloatConversionError : public InputRefused {
public:
    explicit FloatConversionError(const std::string& text)
        : InputRefused("'" + text + "' is not a valid floating point value") {}
};

// Optional blanks, an optional sign, digits with an optional decimal point
// ("1.10", ".5", "2."), an optional exponent, optional blanks; nothing else.
// The empty text is not a number. Versions compare as these numbers, so
// 1.10 is less than 1.9.
double ConvertToFloat(const std::string& text);

}  // namespace nuv
