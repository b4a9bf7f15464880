// Fuzzes the dimension texts. The input is read as a text in the fractional and the decimal
// form, and its first bytes are also taken as a double to be written in both forms.
//
// This target builds only natively, where the C library is glibc in the C locale (the process
// never sets another): there the reading must end where strtod, strtof and strtol end, and
// give their values (a hexadecimal number the correctly rounded one, which glibc misses for
// some subnormals), and the writing must agree with snprintf, character for character.
#include "measure/DimensionText.h"
#include "tests/fuzz/FuzzCheck.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace {

using namespace lumisect;

bool SameValue(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b);
    }
    return a == b && std::signbit(a) == std::signbit(b);
}

// The digits after the "0x" of a hexadecimal number, when the text strtod read is one, and
// whether it is negative.
bool HexDigitsOf(std::string_view number, std::string_view& digits, bool& negative) {
    std::size_t i = 0;
    while (i < number.size() && std::strchr(" \t\n\v\f\r", number[i]) != nullptr) {
        ++i;
    }
    negative = i < number.size() && number[i] == '-';
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) {
        ++i;
    }
    if (number.size() - i <= 2 || number[i] != '0' || (number[i + 1] | 0x20) != 'x') {
        return false; // a decimal number, inf, nan, or the "0" of "0x" without digits
    }
    digits = number.substr(i + 2);
    return true;
}

int HexValue(char c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// The value of the hexadecimal digits, point and binary exponent, rounded to the nearest T
// (ties to even) from its digits with integers alone. This, not strtod, is what our reading
// must give: glibc's strtod and strtof round some subnormals wrongly (strtod reads
// 0x20000000000003p-1076 as 0x0.8p-1022; it is 2^-1023 + 0.75 * 2^-1074, so
// 0x0.8000000000001p-1022).
template <class T> T RoundedHex(std::string_view digits, bool negative) {
    constexpr int kPrecision = std::numeric_limits<T>::digits;
    constexpr long long kMinExponent = std::numeric_limits<T>::min_exponent - 1; // of 2^-1022
    constexpr long long kMaxExponent = std::numeric_limits<T>::max_exponent - 1;
    constexpr long long kExponentLimit = 1'000'000'000'000LL; // beyond any that can matter
    const T sign = negative ? T(-1) : T(1);

    // value = (mantissa + a fraction below 1 when sticky) * 2^exponent, the mantissa the first
    // 15 significant digits: 57 bits at least, more than T has and a rounding bit.
    std::uint64_t mantissa = 0;
    int kept = 0;
    bool sticky = false;
    long long exponent = 0;
    bool afterPoint = false;
    std::size_t i = 0;
    for (; i < digits.size() && (digits[i] | 0x20) != 'p'; ++i) {
        if (digits[i] == '.') {
            afterPoint = true;
            continue;
        }
        const int digit = HexValue(digits[i]);
        if (kept == 0 && digit == 0) {
            exponent -= afterPoint ? 4 : 0;
        } else if (kept < 15) {
            mantissa = mantissa * 16 + static_cast<std::uint64_t>(digit);
            ++kept;
            exponent -= afterPoint ? 4 : 0;
        } else {
            sticky = sticky || digit != 0;
            exponent += afterPoint ? 0 : 4;
        }
    }
    if (i < digits.size()) {
        ++i; // the 'p'
        const bool minus = i < digits.size() && digits[i] == '-';
        if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) {
            ++i;
        }
        long long power = 0;
        for (; i < digits.size(); ++i) {
            power = std::min(power * 10 + (digits[i] - '0'), kExponentLimit);
        }
        exponent += minus ? -power : power;
    }
    if (mantissa == 0) {
        return sign * T(0);
    }

    const long long bits = static_cast<long long>(std::bit_width(mantissa));
    const long long lead = exponent + bits - 1; // the binary place of the leading digit
    if (lead > kMaxExponent) {
        return sign * std::numeric_limits<T>::infinity();
    }
    // The last place T keeps: kPrecision places from the leading one, or a subnormal's last.
    const long long last = std::max(lead, kMinExponent) - (kPrecision - 1);
    const long long dropped = last - exponent;
    if (dropped <= 0) {
        // All of it fits; sticky is false, since 15 digits are more than T has.
        return sign * std::ldexp(static_cast<T>(mantissa), static_cast<int>(exponent));
    }
    if (dropped > bits) {
        return sign * T(0); // less than half the last place
    }
    std::uint64_t rounded = mantissa >> dropped;
    const std::uint64_t rest = mantissa & ((std::uint64_t{1} << dropped) - 1);
    const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
    if (rest > half || (rest == half && (sticky || (rounded & 1) != 0))) {
        ++rounded; // 2^kPrecision at most, which T holds; past the largest T it is infinite
    }
    return sign * std::ldexp(static_cast<T>(rounded), static_cast<int>(last));
}

// What strtod or strtof read from `start`, up to `end`: their value, or for a hexadecimal
// number the correctly rounded one.
template <class T> T ExpectedValue(const char* start, const char* end, T libc) {
    std::string_view digits;
    bool negative = false;
    if (HexDigitsOf(std::string_view(start, static_cast<std::size_t>(end - start)), digits,
                    negative)) {
        return RoundedHex<T>(digits, negative);
    }
    return libc;
}

// Below this magnitude the whole number of a value survives being read back by atoi.
constexpr double kIntRange = 2147483648.0;

void CheckFractionText(double value) {
    const std::string text = FormatFraction(value);
    const std::size_t inch = text.find('"');
    FUZZ_CHECK(inch != std::string::npos && inch > 0);
    if (inch + 1 != text.size()) {
        // A blank and n/d: d one of the five denominators, n a proper fraction with the sign of
        // the value.
        FUZZ_CHECK(text[inch + 1] == ' ');
        const std::size_t slash = text.find('/', inch);
        FUZZ_CHECK(slash != std::string::npos);
        const int numerator =
            ParseInteger(std::string_view(text).substr(inch + 2, slash - inch - 2));
        const int denominator = ParseInteger(std::string_view(text).substr(slash + 1));
        FUZZ_CHECK(denominator == 2 || denominator == 4 || denominator == 8 || denominator == 16 ||
                   denominator == 32);
        FUZZ_CHECK(numerator != 0 && std::abs(numerator) < denominator);
        FUZZ_CHECK((numerator < 0) == (value < 0));
    }
    if (!std::isfinite(value)) {
        return;
    }
    // The whole number stands in full before the inch sign, however large it is.
    FUZZ_CHECK(ParseDecimal(text) == std::trunc(value));
    if (std::fabs(value) < kIntRange) {
        // Reading the text back truncates toward zero to thirty-seconds (value * 32 is exact),
        // and what was read survives another round.
        const double back = ParseFraction(text);
        FUZZ_CHECK(back == std::trunc(value * 32) / 32);
        FUZZ_CHECK(ParseFraction(FormatFraction(back)) == back);
    }
}

void CheckReading(std::string_view text) {
    const double fraction = ParseFraction(text);
    FUZZ_CHECK(std::isfinite(fraction));
    CheckFractionText(fraction);

    // strtod and its kin stop at the first NUL; no number contains one, so the scanner, which
    // sees the whole text, stops there too.
    const std::string terminated(text);
    const char* const start = terminated.c_str();
    char* end = nullptr;

    const double libcDouble = std::strtod(start, &end);
    const double expectedDouble = ExpectedValue(start, end, libcDouble);
    const ScannedNumber<double> scannedDouble = ScanDouble(text);
    FUZZ_CHECK(SameValue(scannedDouble.value, expectedDouble));
    FUZZ_CHECK(scannedDouble.length == static_cast<std::size_t>(end - start));
    FUZZ_CHECK(SameValue(ParseDecimal(text), expectedDouble));

    const float libcFloat = std::strtof(start, &end);
    const float expectedFloat = ExpectedValue(start, end, libcFloat);
    const ScannedNumber<float> scannedFloat = ScanFloat(text);
    FUZZ_CHECK(SameValue(scannedFloat.value, expectedFloat));
    FUZZ_CHECK(scannedFloat.length == static_cast<std::size_t>(end - start));

    const long expectedLong = std::strtol(start, nullptr, 10);
    const long clamped = expectedLong < INT_MIN   ? INT_MIN
                         : expectedLong > INT_MAX ? INT_MAX
                                                  : expectedLong;
    FUZZ_CHECK(ParseInteger(text) == clamped);
}

void CheckWriting(double value, int precision) {
    char expected[1024];
    std::snprintf(expected, sizeof expected, "%g", value);
    FUZZ_CHECK(FormatDecimal(value) == expected);
    std::snprintf(expected, sizeof expected, "%.*g", precision, value);
    FUZZ_CHECK(FormatGeneral(value, precision) == expected);
    CheckFractionText(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckReading(std::string_view(reinterpret_cast<const char*>(data), size));
    if (size >= sizeof(double)) {
        double value = 0;
        std::memcpy(&value, data, sizeof value);
        // A precision from -16 to 239: negative ones mean none given, large ones write a
        // double in full.
        const int precision =
            size > sizeof(double) ? static_cast<int>(data[sizeof(double)]) - 16 : 6;
        CheckWriting(value, precision);
    }
    return 0;
}
