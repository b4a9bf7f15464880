// The two text forms of a dimension: the decimal form ("%g" out, the C library's
// decimal conversion in) and the fractional-inch form (12" 3/4). Every function here
// behaves as in the C locale whatever locale the process has set, and gives the same
// text on the native and the Windows build.
#pragma once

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

// The C library's atof: leading white space skipped, the longest prefix that is a decimal
// (or hexadecimal, inf, nan) number is converted, 0 when there is none.
double ParseDecimal(std::string_view text);

// The C library's atoi: leading white space, an optional sign, decimal digits; 0 when there
// are none. A number beyond the range of int is clamped to it.
int ParseInteger(std::string_view text);

// Whole inches, the inch sign, and for a non-zero fraction a blank and n/d with d one of
// 2, 4, 8, 16, 32: the smallest exact one, else the fraction truncated to thirty-seconds.
std::string FormatFraction(double value);

// Reads the fractional-inch form back: 0 without an inch sign, the whole number alone without
// a slash after it, and also the whole number alone when the denominator reads as 0.
double ParseFraction(std::string_view text);

// The text of a dimension in the given display format, and back.
std::string FormatDimension(double value, DimensionFormat format);
double ParseDimension(std::string_view text, DimensionFormat format);

} // namespace lumisect
