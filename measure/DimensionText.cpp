#include "measure/DimensionText.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <system_error>

// Every conversion goes through <charconv>: it never looks at the process locale, and
// libstdc++ implements it alike on Linux and in MinGW, where printf and strtod come from two
// different C libraries. to_chars with a precision is printf's %g of the C locale digit for
// digit; from_chars is strtod's grammar without the white space, the plus sign and the "0x",
// which ScanNumber supplies around it.

namespace lumisect {

namespace {

constexpr bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Counts that can grow with the length of the text stop here; the magnitudes they feed only
// need their sign to be right.
constexpr long long kCountLimit = 1'000'000'000'000LL;

// from_chars reports a number beyond the type's range without a value. Whether it was too
// large or too small follows from the position of its leading digit and its exponent: such a
// number is always very far from 1, so their sum has the sign of its magnitude's logarithm.
// [first, last) is the number from_chars used, after "0x" for a hexadecimal one.
bool IsTooLarge(const char* first, const char* last, bool hex) {
    long long leadingPlaces = 0; // digits before the point, from the first non-zero one
    long long zerosAfterPoint = 0;
    bool seenNonZero = false;
    bool afterPoint = false;
    const char exponentMark = hex ? 'p' : 'e';
    const char* p = first;
    for (; p != last && (p[0] | 0x20) != exponentMark; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        const bool zero = *p == '0';
        if (!afterPoint) {
            if (seenNonZero || !zero) {
                seenNonZero = true;
                leadingPlaces = std::min(leadingPlaces + 1, kCountLimit);
            }
        } else if (!seenNonZero) {
            if (!zero) {
                seenNonZero = true;
            } else {
                zerosAfterPoint = std::min(zerosAfterPoint + 1, kCountLimit);
            }
        }
    }
    long long magnitude = leadingPlaces > 0 ? leadingPlaces - 1 : -(zerosAfterPoint + 1);
    if (hex) {
        magnitude *= 4; // hexadecimal places to binary ones, the unit of the p exponent
    }
    if (p != last) {
        ++p;
        bool negativeExponent = false;
        if (p != last && (*p == '+' || *p == '-')) {
            negativeExponent = *p == '-';
            ++p;
        }
        long long exponent = 0;
        for (; p != last && IsDigit(*p); ++p) {
            exponent = std::min(exponent * 10 + (*p - '0'), kCountLimit);
        }
        magnitude += negativeExponent ? -exponent : exponent;
    }
    return magnitude > 0;
}

// The length of the hexadecimal number at the start of [first, last), after its "0x":
// digits with at most one point among them, then a "p" exponent only if it has digits.
// libstdc++'s from_chars also takes "p+-5" as an exponent, which strtod does not, so it only
// ever sees the number measured here.
std::size_t HexNumberLength(const char* first, const char* last) {
    const char* p = first;
    bool anyDigit = false;
    while (p != last && IsHexDigit(*p)) {
        anyDigit = true;
        ++p;
    }
    if (p != last && *p == '.') {
        ++p;
        while (p != last && IsHexDigit(*p)) {
            anyDigit = true;
            ++p;
        }
    }
    if (!anyDigit) {
        return 0;
    }
    if (p != last && (*p | 0x20) == 'p') {
        const char* exponent = p + 1;
        if (exponent != last && (*exponent == '+' || *exponent == '-')) {
            ++exponent;
        }
        if (exponent != last && IsDigit(*exponent)) {
            while (exponent != last && IsDigit(*exponent)) {
                ++exponent;
            }
            p = exponent;
        }
    }
    return static_cast<std::size_t>(p - first);
}

// from_chars of a hexadecimal number. libstdc++ goes wrong on exponents near the end of the
// int range (0x9p2147483474 reads as a small float), so a larger exponent than any that can
// still matter is cut to that bound first: with n digits the number lies between 16^-n and
// 16^n, so beyond 1000000 + 4n binary places it is infinite or 0 whatever its digits.
template <class T>
std::from_chars_result FromHexChars(const char* digits, std::size_t length, T& magnitude) {
    const char* const last = digits + length;
    const char* mark = digits;
    while (mark != last && (*mark | 0x20) != 'p') {
        ++mark;
    }
    const char* exponent = mark == last ? last : mark + 1;
    const bool negative = exponent != last && *exponent == '-';
    if (exponent != last && (*exponent == '+' || *exponent == '-')) {
        ++exponent;
    }
    const long long bound = 1000000 + 4 * static_cast<long long>(length);
    long long value = 0;
    for (const char* d = exponent; d != last && value <= bound; ++d) {
        value = value * 10 + (*d - '0');
    }
    if (value <= bound) {
        return std::from_chars(digits, last, magnitude, std::chars_format::hex);
    }
    std::string cut(digits, mark + 1);
    cut += negative ? "-" : "";
    cut += std::to_string(bound);
    std::from_chars_result result =
        std::from_chars(cut.data(), cut.data() + cut.size(), magnitude, std::chars_format::hex);
    result.ptr = last; // the whole measured number was used
    return result;
}

template <class T> ScannedNumber<T> ScanNumber(std::string_view text) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin;
    while (p != end && IsCSpace(*p)) {
        ++p;
    }
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // from_chars takes a minus sign of its own; strtod does not take a second sign.
    if (p == end || *p == '+' || *p == '-') {
        return {};
    }

    const bool hex = end - p >= 2 && p[0] == '0' && (p[1] | 0x20) == 'x';
    const char* digits = hex ? p + 2 : p;
    T magnitude = 0;
    std::from_chars_result result{};
    if (hex) {
        // The hexadecimal grammar of from_chars also takes inf, nan and a sign, which strtod
        // does not after "0x". Without a hexadecimal digit only the "0" is a number.
        const std::size_t length = HexNumberLength(digits, end);
        if (length == 0) {
            return {negative ? -T(0) : T(0), static_cast<std::size_t>(p + 1 - begin)};
        }
        result = FromHexChars(digits, length, magnitude);
    } else {
        result = std::from_chars(digits, end, magnitude, std::chars_format::general);
    }
    if (result.ec == std::errc::invalid_argument) {
        return {};
    }
    if (result.ec == std::errc::result_out_of_range) {
        magnitude = IsTooLarge(digits, result.ptr, hex) ? std::numeric_limits<T>::infinity() : T(0);
    }
    return {negative ? -magnitude : magnitude, static_cast<std::size_t>(result.ptr - begin)};
}

// Besides the digits of the precision, %g needs at most a sign, "0.000", a point and an
// exponent such as "e-308"; the fixed form of a double needs at most 309 digits before its
// point.
constexpr int kFormatOverhead = 16;
constexpr int kFixedOverhead = 320;
// A double written out in full has fewer significant digits than this, so a larger precision
// only adds zeros that %g removes again, and it cannot change the choice of the exponent form
// either (that needs an exponent at least as large as the precision, and a double's is at
// most 308).
constexpr int kPrecisionLimit = 1000;

std::string ToChars(double value, std::chars_format format, int precision) {
    const int overhead = format == std::chars_format::fixed ? kFixedOverhead : kFormatOverhead;
    std::string text(static_cast<std::size_t>(precision + overhead), '\0');
    const auto result =
        std::to_chars(text.data(), text.data() + text.size(), value, format, precision);
    if (result.ec != std::errc()) {
        return {}; // not reached: the buffer above is large enough for every value
    }
    text.resize(static_cast<std::size_t>(result.ptr - text.data()));
    return text;
}

} // namespace

ScannedNumber<double> ScanDouble(std::string_view text) {
    return ScanNumber<double>(text);
}

ScannedNumber<float> ScanFloat(std::string_view text) {
    return ScanNumber<float>(text);
}

std::string FormatGeneral(double value, int precision) {
    if (precision < 0) {
        precision = 6; // printf takes a negative precision as none given
    }
    return ToChars(value, std::chars_format::general, std::min(precision, kPrecisionLimit));
}

std::string FormatPlain(double value, int significant) {
    // Digits a double holds; more would write out its binary tail.
    constexpr int kHeldDigits = 15;
    if (value == 0) {
        return "0"; // also for -0, a difference of equal areas
    }
    if (!std::isfinite(value)) {
        return FormatGeneral(value, significant);
    }
    significant = std::clamp(significant, 1, kHeldDigits);
    // The decimal exponent as the rounded value has it: its digits, d.ddd e x.
    const std::string scientific = ToChars(value, std::chars_format::scientific, significant - 1);
    const std::size_t e = scientific.find('e');
    const int exponent = ParseInteger(std::string_view(scientific).substr(e + 1));
    if (exponent >= significant) {
        // A whole number longer than the digits asked for: all of its digits, as far as held.
        // (Where rounding to more digits does not carry into a new digit, as 999999.5 to
        // seven does, the value rounded to fewer is the whole number: 1000000.)
        const std::string held =
            ToChars(value, std::chars_format::scientific, std::min(exponent, kHeldDigits - 1));
        const std::size_t heldE = held.find('e');
        const bool carried = ParseInteger(std::string_view(held).substr(heldE + 1)) != exponent;
        const std::string& digits = carried ? scientific : held;
        std::string text;
        for (const char c : digits.substr(0, digits.find('e'))) {
            if (c != '.') {
                text += c;
            }
        }
        const std::size_t sign = text[0] == '-' ? 1 : 0;
        text.append(static_cast<std::size_t>(exponent + 1) + sign - text.size(), '0');
        return text;
    }
    // Fixed form with as many decimals as the significant digits leave.
    std::string text =
        ToChars(value, std::chars_format::fixed, std::max(significant - 1 - exponent, 0));
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    return text;
}

std::string FormatDecimal(double value) {
    return FormatGeneral(value, 6);
}

double ParseDecimal(std::string_view text) {
    return ScanDouble(text).value;
}

int ParseInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulating one past INT_MAX is enough to know that the number is beyond either end.
    constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
    long long magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        magnitude = std::min(magnitude * 10 + (text[i] - '0'), kLimit);
    }
    const long long value = negative ? -magnitude : magnitude;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::string FormatFraction(double value) {
    if (std::isnan(value)) {
        return "nan\"";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf\"" : "inf\"";
    }
    const FractionParts parts = SplitFraction(value);
    std::string text = FormatWholeInches(parts.whole);
    text += '"';
    if (parts.numerator != 0) {
        text += ' ';
        text += std::to_string(parts.numerator);
        text += '/';
        text += std::to_string(parts.denominator);
    }
    return text;
}

FractionParts SplitFraction(double value) {
    FractionParts parts;
    if (!std::isfinite(value)) {
        parts.whole = value; // no rest to split; the casts below would be undefined
        return parts;
    }
    parts.whole = std::trunc(value);
    if (parts.whole == 0) {
        parts.whole = 0; // -0.3 truncates to -0, which is the whole number 0 and has no sign
    }
    // Both are exact: the fraction of a double is itself a double, and scaling it by a power
    // of two only moves its exponent. rest lies in (-1, 1), so every numerator fits an int.
    const double rest = value - parts.whole;
    for (int candidate : {2, 4, 8, 16, 32}) {
        const double scaled = rest * candidate;
        parts.numerator = static_cast<int>(std::trunc(scaled));
        parts.denominator = candidate;
        if (scaled == std::trunc(scaled)) {
            break;
        }
    }
    if (parts.numerator == 0) {
        parts.denominator = 0;
    }
    return parts;
}

std::string FormatWholeInches(double whole) {
    // From the double, never an int: a value beyond the range of int still prints as its own
    // digits (its rest is 0 there, doubles that large have no fraction).
    return ToChars(std::trunc(whole), std::chars_format::fixed, 0);
}

double ParseFraction(std::string_view text) {
    const auto inch = text.find('"');
    if (inch == std::string_view::npos) {
        return 0;
    }
    const int whole = ParseInteger(text.substr(0, inch));
    const std::string_view afterInch = text.substr(inch + 1);
    const auto slash = afterInch.find('/');
    if (slash == std::string_view::npos) {
        return whole;
    }
    const int numerator = ParseInteger(afterInch.substr(0, slash));
    const int denominator = ParseInteger(afterInch.substr(slash + 1));
    if (denominator == 0) {
        // Never written by FormatFraction; reading the whole number alone keeps at least what
        // stands before the inch sign instead of an infinity or a NaN.
        return whole;
    }
    return static_cast<double>(numerator) / denominator + whole;
}

std::string FormatDimension(double value, DimensionFormat format) {
    return format == DimensionFormat::Decimal ? FormatDecimal(value) : FormatFraction(value);
}

double ParseDimension(std::string_view text, DimensionFormat format) {
    return format == DimensionFormat::Decimal ? ParseDecimal(text) : ParseFraction(text);
}

} // namespace lumisect
