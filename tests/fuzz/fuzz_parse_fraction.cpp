// Fuzzes the dimension texts. The input is read as a text in the fractional and the decimal
// form, and its first bytes are also taken as a double to be written in both forms.
//
// This target builds only natively, where the C library is glibc in the C locale (the process
// never sets another): there the decimal reading must agree with strtod, strtof and strtol,
// and the writing with snprintf, character for character.
#include "measure/DimensionText.h"
#include "tests/fuzz/FuzzCheck.h"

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

// glibc's strtof rounds some hexadecimal numbers just above half the smallest subnormal float
// down to 0 where correct rounding (ours, through from_chars) gives that subnormal; there the
// two may differ by that one step. Everywhere else they must agree exactly.
bool SameFloat(float ours, float libc) {
    if (SameValue(ours, libc)) {
        return true;
    }
    const float step = std::numeric_limits<float>::denorm_min();
    return std::fabs(libc) < std::numeric_limits<float>::min() &&
           std::fabs(ours) <= std::numeric_limits<float>::min() &&
           std::signbit(ours) == std::signbit(libc) && std::fabs(ours - libc) <= step;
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

    const double expectedDouble = std::strtod(start, &end);
    const ScannedNumber<double> scannedDouble = ScanDouble(text);
    FUZZ_CHECK(SameValue(scannedDouble.value, expectedDouble));
    FUZZ_CHECK(scannedDouble.length == static_cast<std::size_t>(end - start));
    FUZZ_CHECK(SameValue(ParseDecimal(text), expectedDouble));

    const float expectedFloat = std::strtof(start, &end);
    const ScannedNumber<float> scannedFloat = ScanFloat(text);
    FUZZ_CHECK(SameFloat(scannedFloat.value, expectedFloat));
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
