// The two text forms of a dimension: the decimal form ("%g" out, the C library's
// decimal conversion in) and the fractional-inch form (12" 3/4). Every function here
// behaves as in the C locale whatever locale the process has set, and gives the same
// text on the native and the Windows build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumisect {

// Display format of every dimension text; stored as the setting "Decimal".
enum class DimensionFormat : std::uint8_t { Fractional = 0, Decimal = 1 };

// "%g" of the value: six significant digits, no trailing zeros, exponent form where
// printf would choose it (1e+06).
std::string FormatDecimal(double value);

// printf's "%.<precision>g" of the value in the C locale.
std::string FormatGeneral(double value, int precision);

// The value as a plain number, never in exponent form: "%.<significant>g" where that has no
// exponent, else the digits written out in full (1022400, 0.00001). A whole number keeps
// every one of its digits up to fifteen, the digits a double holds; beyond that the rest are
// zeros. Infinity and NaN as FormatGeneral writes them.
std::string FormatPlain(double value, int significant);

// The C library's atof: leading white space skipped, the longest prefix that is a decimal
// (or hexadecimal, inf, nan) number is converted, 0 when there is none.
double ParseDecimal(std::string_view text);

// A number read from the start of a text the way strtod (or strtof) reads it: white space
// skipped, then the longest prefix that is a number. A value beyond the type's range reads as
// infinity of its sign, one too small for it as zero. length counts the characters used,
// white space included, and is 0 when no number stands there (value is then 0).
template <class T> struct ScannedNumber {
    T value = 0;
    std::size_t length = 0;
};
ScannedNumber<double> ScanDouble(std::string_view text);
// Rounds the text to a float directly, as scanf's %f does, not by way of a double.
ScannedNumber<float> ScanFloat(std::string_view text);

// The C library's atoi: leading white space, an optional sign, decimal digits; 0 when there
// are none. A number beyond the range of int is clamped to it.
int ParseInteger(std::string_view text);

// Whole inches, the inch sign, and for a non-zero fraction a blank and n/d with d one of
// 2, 4, 8, 16, 32: the smallest exact one, else the fraction truncated to thirty-seconds.
// A negative value is negative in both numbers (-1" -1/2). A whole number beyond the range of
// int is printed in full; infinity and NaN give inf", -inf" and nan", as the decimal form
// shows them.
std::string FormatFraction(double value);

// The numbers FormatFraction writes: whole is the value truncated toward zero, and
// numerator/denominator the fraction it shows. Without a fraction to show (also for a rest
// below 1/32) both are 0. Infinity and NaN stay whole, with no fraction.
struct FractionParts {
    double whole = 0;
    int numerator = 0;
    int denominator = 0;
};
FractionParts SplitFraction(double value);

// The whole number of a fraction as FormatFraction writes it, without the inch sign: "%d" of
// the truncated value, printed in full beyond the range of int.
std::string FormatWholeInches(double whole);

// Reads the fractional-inch form back: 0 without an inch sign, the whole number alone without
// a slash after it, and also the whole number alone when the denominator reads as 0.
double ParseFraction(std::string_view text);

// The text of a dimension in the given display format, and back.
std::string FormatDimension(double value, DimensionFormat format);
double ParseDimension(std::string_view text, DimensionFormat format);

} // namespace lumisect
