#include "measure/DimensionText.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

namespace lumisect {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// ---------------------------------------------------------------------------------------------
// Fractional-inch form

struct FractionCase {
    double value;
    const char* text;
};

void PrintTo(const FractionCase& c, std::ostream* out) {
    *out << c.value << " -> " << c.text;
}

class FormatFractionTest : public testing::TestWithParam<FractionCase> {};

TEST_P(FormatFractionTest, WritesTheTruncatedFraction) {
    EXPECT_EQ(FormatFraction(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatFractionTest,
    testing::Values(FractionCase{12, "12\""}, FractionCase{12.5, "12\" 1/2"},
                    FractionCase{12.75, "12\" 3/4"}, FractionCase{12.0625, "12\" 1/16"},
                    FractionCase{0.3, "0\" 9/32"},      // 9.6 thirty-seconds, truncated
                    FractionCase{10.999, "10\" 31/32"}, // truncated, not rounded up to 11
                    FractionCase{12.95, "12\" 30/32"},  // an inexact fraction is not reduced
                    FractionCase{0.02, "0\""},          // below 1/32
                    FractionCase{0.03125, "0\" 1/32"}, FractionCase{0, "0\""},
                    FractionCase{-1.5, "-1\" -1/2"},
                    // The whole number 0 carries no sign, the numerator does.
                    FractionCase{-0.3, "0\" -9/32"}, FractionCase{-0.0, "0\""},
                    FractionCase{-12.75, "-12\" -3/4"},
                    // Beyond the range of int the whole number is still printed in full.
                    FractionCase{2147483647.5, "2147483647\" 1/2"},
                    FractionCase{3e9, "3000000000\""}, FractionCase{-2147483649.0, "-2147483649\""},
                    FractionCase{1e20, "100000000000000000000\""}, FractionCase{kInf, "inf\""},
                    FractionCase{-kInf, "-inf\""},
                    FractionCase{std::numeric_limits<double>::quiet_NaN(), "nan\""}));

struct ParseFractionCase {
    const char* text;
    double value;
};

void PrintTo(const ParseFractionCase& c, std::ostream* out) {
    *out << c.text << " -> " << c.value;
}

class ParseFractionTest : public testing::TestWithParam<ParseFractionCase> {};

TEST_P(ParseFractionTest, ReadsTheValue) {
    EXPECT_EQ(ParseFraction(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseFractionTest,
    testing::Values(ParseFractionCase{"12\" 3/4", 12.75}, ParseFractionCase{"12\"3/4", 12.75},
                    ParseFractionCase{"12\"", 12}, ParseFractionCase{"  12\"   ", 12},
                    // Without an inch sign there is no value, whatever digits stand there.
                    ParseFractionCase{"12", 0}, ParseFractionCase{"3/4", 0},
                    ParseFractionCase{"", 0},
                    // Text after the numbers does not matter, and a slash only counts after
                    // the inch sign.
                    ParseFractionCase{"12\" 3/4 inches", 12.75},
                    ParseFractionCase{"1/2 12\" 1/4", 1.25}, // atoi("1/2 12") is 1
                    ParseFractionCase{"-1\" -1/2", -1.5}, ParseFractionCase{"0\" -9/32", -0.28125},
                    ParseFractionCase{"12\" /4", 12}, ParseFractionCase{"12\" 5/", 12},
                    // A denominator of 0 gives the whole number alone.
                    ParseFractionCase{"12\" 3/0", 12}, ParseFractionCase{"-7\" 3/x", -7},
                    // Whole numbers beyond int are clamped, not overflowed.
                    ParseFractionCase{"99999999999\"", INT_MAX},
                    ParseFractionCase{"-99999999999\" 1/2", INT_MIN + 0.5}));

TEST(FractionRoundTripTest, KeepsEverythingDownToTheThirtySecond) {
    EXPECT_EQ(ParseFraction(FormatFraction(10.999)), 10.96875);
    // Every value comes back truncated toward zero to a whole number of thirty-seconds, and
    // that value survives being written and read again (its text may differ: 24.95 is written
    // as 30/32, the 24.9375 read back as 15/16).
    for (int hundredths = -2500; hundredths <= 2500; ++hundredths) {
        const double value = hundredths / 100.0;
        const std::string text = FormatFraction(value);
        const double back = ParseFraction(text);
        EXPECT_EQ(back, std::trunc(value * 32) / 32) << value << " as " << text;
        EXPECT_EQ(ParseFraction(FormatFraction(back)), back) << value;
    }
}

// ---------------------------------------------------------------------------------------------
// Decimal form

struct DecimalCase {
    double value;
    const char* text;
};

void PrintTo(const DecimalCase& c, std::ostream* out) {
    *out << c.value << " -> " << c.text;
}

class FormatDecimalTest : public testing::TestWithParam<DecimalCase> {};

TEST_P(FormatDecimalTest, WritesPercentG) {
    EXPECT_EQ(FormatDecimal(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatDecimalTest,
    testing::Values(DecimalCase{1e6, "1e+06"}, DecimalCase{100000.5f, "100000"},
                    DecimalCase{999999.5, "1e+06"}, DecimalCase{0.0001, "0.0001"},
                    DecimalCase{1e-5, "1e-05"}, DecimalCase{123456789, "1.23457e+08"},
                    DecimalCase{-2.5, "-2.5"}, DecimalCase{0, "0"}, DecimalCase{120.5f, "120.5"},
                    // A float widened to double shows six digits, not its binary tail.
                    DecimalCase{0.1f, "0.1"}, DecimalCase{1234.5678f, "1234.57"},
                    DecimalCase{1e100, "1e+100"}, DecimalCase{kInf, "inf"},
                    DecimalCase{-kInf, "-inf"}));

TEST(FormatGeneralTest, UsesTheGivenPrecision) {
    EXPECT_EQ(FormatGeneral(0.1f, 9), "0.100000001");
    EXPECT_EQ(FormatGeneral(1.0 / 3, 17), "0.33333333333333331");
    EXPECT_EQ(FormatGeneral(123456789, 9), "123456789");
    EXPECT_EQ(FormatGeneral(0.25, 0), "0.2"); // precision 0 counts as 1; the tie goes to even
    EXPECT_EQ(FormatGeneral(1.0 / 3, -1), "0.333333"); // a negative precision is the default
    // A huge precision writes the exact value, without trailing zeros.
    EXPECT_EQ(FormatGeneral(0.1, 5000),
              "0.1000000000000000055511151231257827021181583404541015625");
}

// Figures are written out in full where "%g" would turn to exponent form.
class FormatPlainTest : public testing::TestWithParam<DecimalCase> {};

TEST_P(FormatPlainTest, NeverWritesAnExponent) {
    const DecimalCase& c = GetParam();
    const std::string text = FormatPlain(c.value, c.value == 1234.5678 ? 12 : 6);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(text.find_first_of("eE"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatPlainTest,
    testing::Values(DecimalCase{1022400, "1022400"}, DecimalCase{4443600, "4443600"},
                    DecimalCase{999999.5, "1000000"}, DecimalCase{1234567.25, "1234567"},
                    DecimalCase{638000, "638000"}, DecimalCase{14302.14, "14302.1"},
                    DecimalCase{1e-5, "0.00001"}, DecimalCase{-0.000123456789, "-0.000123457"},
                    DecimalCase{0.5, "0.5"}, DecimalCase{0.1f, "0.1"}, DecimalCase{0, "0"},
                    DecimalCase{-0.0, "0"}, DecimalCase{1234.5678, "1234.5678"},
                    DecimalCase{1e15, "1000000000000000"},
                    DecimalCase{1.2345e25, "12345000000000000000000000"}, DecimalCase{kInf, "inf"},
                    DecimalCase{-kInf, "-inf"}));

struct ParseDecimalCase {
    const char* text;
    double value;
};

void PrintTo(const ParseDecimalCase& c, std::ostream* out) {
    *out << c.text << " -> " << c.value;
}

class ParseDecimalTest : public testing::TestWithParam<ParseDecimalCase> {};

TEST_P(ParseDecimalTest, ReadsLikeAtof) {
    EXPECT_EQ(ParseDecimal(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseDecimalTest,
    testing::Values(ParseDecimalCase{"120.5", 120.5}, ParseDecimalCase{" \t\n\v\f\r12.5abc", 12.5},
                    ParseDecimalCase{"+3", 3}, ParseDecimalCase{"-0.5", -0.5},
                    ParseDecimalCase{".5", 0.5}, ParseDecimalCase{"5.", 5},
                    ParseDecimalCase{"1e+06", 1e6}, ParseDecimalCase{"1E3", 1000},
                    // An exponent mark without digits is not part of the number.
                    ParseDecimalCase{"1e", 1}, ParseDecimalCase{"1e+", 1},
                    ParseDecimalCase{"1,5", 1}, ParseDecimalCase{"", 0}, ParseDecimalCase{"abc", 0},
                    ParseDecimalCase{".", 0}, ParseDecimalCase{"--5", 0},
                    ParseDecimalCase{"+-5", 0}, ParseDecimalCase{"- 5", 0},
                    ParseDecimalCase{"0x1p4", 16}, ParseDecimalCase{"0X1.8", 1.5},
                    ParseDecimalCase{"-0x.8", -0.5}, ParseDecimalCase{"0x1p-2", 0.25},
                    // An exponent with two signs is no exponent.
                    ParseDecimalCase{"0x1p+-2", 1}, ParseDecimalCase{"1e+-2", 1},
                    // "0x" without a hexadecimal digit reads as the 0 alone.
                    ParseDecimalCase{"0x", 0}, ParseDecimalCase{"0xg", 0},
                    ParseDecimalCase{"0x-1", 0}, ParseDecimalCase{"0xinf", 0},
                    ParseDecimalCase{"inf", kInf}, ParseDecimalCase{"-Infinity", -kInf},
                    // Beyond the range of double: infinity when too large, 0 when too small.
                    ParseDecimalCase{"1e400", kInf}, ParseDecimalCase{"-1e400", -kInf},
                    ParseDecimalCase{"123456789e99999999999999999999", kInf},
                    ParseDecimalCase{"0.000000000000000000000000000000000000012e-300", 0},
                    ParseDecimalCase{"1e-400", 0}, ParseDecimalCase{"0x1p99999", kInf},
                    ParseDecimalCase{"0x0.0001p-1080", 0},
                    ParseDecimalCase{"4e-324", 4.9406564584124654e-324}));

TEST(ParseDecimalRangeTest, OutOfRangeDependsOnDigitsAndExponentTogether) {
    // The exponent alone points the wrong way in each of these.
    const std::string zeros(400, '0');
    EXPECT_EQ(ParseDecimal("1" + zeros + "e-50"), kInf);
    EXPECT_EQ(ParseDecimal("0." + zeros + "1e+50"), 0);
    EXPECT_EQ(ParseDecimal("0x1" + zeros + "p-500"), kInf); // a hexadecimal place is 4 bits
    EXPECT_EQ(ParseDecimal("0x0." + zeros + "1p+500"), 0);
    EXPECT_EQ(ParseDecimal("1" + zeros + "e-300"), 1e100);
}

TEST(ParseDecimalRangeTest, ReadsNaN) {
    EXPECT_TRUE(std::isnan(ParseDecimal("nan")));
    EXPECT_TRUE(std::isnan(ParseDecimal(" NAN(123)")));
}

TEST(ParseDecimalRangeTest, UnderflowKeepsTheSign) {
    EXPECT_TRUE(std::signbit(ParseDecimal("-1e-400")));
    EXPECT_FALSE(std::signbit(ParseDecimal("1e-400")));
}

TEST(ScanNumberTest, CountsTheCharactersUsed) {
    EXPECT_EQ(ScanDouble("  12.5abc").length, 6U);
    EXPECT_EQ(ScanDouble("1e+").length, 1U);
    EXPECT_EQ(ScanDouble("0xg").length, 1U);
    EXPECT_EQ(ScanDouble("1e400 2").length, 5U);
    EXPECT_EQ(ScanDouble("  abc").length, 0U);
    EXPECT_EQ(ScanDouble("  -").length, 0U);
}

TEST(ScanNumberTest, FloatsAreRoundedFromTheTextDirectly) {
    // This text lies just above the midpoint between 1 and the next float, but so close to it
    // that a double rounds it onto the midpoint, and the double then rounds down to even.
    const char* const text = "1.000000059604644776257986737988403547205962240695953369140625";
    EXPECT_EQ(ScanFloat(text).value, std::nextafter(1.0F, 2.0F));
    EXPECT_EQ(static_cast<float>(ParseDecimal(text)), 1.0F);

    EXPECT_EQ(ScanFloat("1e39").value, std::numeric_limits<float>::infinity());
    EXPECT_EQ(ScanFloat("1e-46").value, 0.0F);
    EXPECT_EQ(ScanFloat("1e-40").value, 1e-40F); // subnormal, still in range
}

struct IntegerCase {
    const char* text;
    int value;
};

void PrintTo(const IntegerCase& c, std::ostream* out) {
    *out << c.text << " -> " << c.value;
}

class ParseIntegerTest : public testing::TestWithParam<IntegerCase> {};

TEST_P(ParseIntegerTest, ReadsLikeAtoiButClamps) {
    EXPECT_EQ(ParseInteger(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseIntegerTest,
    testing::Values(IntegerCase{"42", 42}, IntegerCase{"  -17x", -17}, IntegerCase{"+5", 5},
                    IntegerCase{"3.9", 3}, IntegerCase{"", 0}, IntegerCase{"abc", 0},
                    IntegerCase{"- 5", 0}, IntegerCase{"2147483647", INT_MAX},
                    IntegerCase{"2147483648", INT_MAX}, IntegerCase{"-2147483648", INT_MIN},
                    IntegerCase{"-2147483649", INT_MIN},
                    IntegerCase{"000000000000000000000000000000012", 12},
                    IntegerCase{"99999999999999999999999999999999", INT_MAX},
                    IntegerCase{"-99999999999999999999999999999999", INT_MIN}));

TEST(DimensionTest, PicksTheFormOfTheSetting) {
    EXPECT_EQ(FormatDimension(12.75, DimensionFormat::Decimal), "12.75");
    EXPECT_EQ(FormatDimension(12.75, DimensionFormat::Fractional), "12\" 3/4");
    EXPECT_EQ(ParseDimension("12.75", DimensionFormat::Decimal), 12.75);
    EXPECT_EQ(ParseDimension("12\" 3/4", DimensionFormat::Fractional), 12.75);
    EXPECT_EQ(ParseDimension("12.75", DimensionFormat::Fractional), 0);
}

// ---------------------------------------------------------------------------------------------
// The process locale must not reach the texts.

// The checks that differ in a locale whose decimal separator is a comma.
void ExpectCLocaleTexts() {
    EXPECT_EQ(FormatDecimal(1234.5), "1234.5");
    EXPECT_EQ(FormatDecimal(1.5e6), "1.5e+06");
    EXPECT_EQ(FormatGeneral(0.1f, 9), "0.100000001");
    EXPECT_EQ(ParseDecimal("1.5"), 1.5);
    EXPECT_EQ(ParseDecimal("1,5"), 1);
    EXPECT_EQ(FormatFraction(1234.5), "1234\" 1/2");
}

// A C++ locale with a comma and digit grouping can always be built; it would reach any code
// that formats through a stream.
struct CommaPunctuation : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(LocaleTest, GlobalStreamLocaleIsIgnored) {
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaPunctuation));
    std::ostringstream check;
    check << 1234.5;
    const std::string streamed = check.str();
    ExpectCLocaleTexts();
    std::locale::global(previous);
    EXPECT_EQ(streamed, "1.234,5"); // the locale was in effect
}

// The C library's locale reaches printf and strtod; whether a comma locale exists depends on
// the machine.
TEST(LocaleTest, ProcessLocaleIsIgnored) {
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* const commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8",          "de_DE",
                                        "fr_FR.UTF-8", "German_Germany.1252", "German"};
    const char* chosen = nullptr;
    for (const char* name : commaLocales) {
        if (std::setlocale(LC_ALL, name) != nullptr &&
            std::string(std::localeconv()->decimal_point) == ",") {
            chosen = name;
            break;
        }
    }
    if (chosen == nullptr) {
        std::setlocale(LC_ALL, previous.c_str());
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    char printed[32];
    std::snprintf(printed, sizeof printed, "%g", 1234.5);
    ExpectCLocaleTexts();
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_STREQ(printed, "1234,5") << chosen;
}

} // namespace
} // namespace lumisect
