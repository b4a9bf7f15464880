/*
 * Checks how a measurement is split into whole, numerator and denominator texts, how such texts
 * are read back into a number, which typed keys pick a denominator, and where the fields are
 * placed. The splitting and reading tests run from tables of cases, each printed by its own
 * PrintTo on failure. The key and layout tests call their functions directly. Nothing is shared
 * between the tests, so they can run in any order.
 */
#include "measure/FractionFields.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace lumisect {
namespace {

struct TextsCase {
    double value;
    const char* whole;
    const char* numerator;
    const char* denominator;
};

// GoogleTest finds this through the namespace of the case type, so the two must stay in the same
// namespace.
void PrintTo(const TextsCase& c, std::ostream* out) {
    *out << c.value;
}

class FractionFieldTextsTest : public testing::TestWithParam<TextsCase> {};

TEST_P(FractionFieldTextsTest, SplitsLikeTheTextForm) {
    const FractionFieldTexts texts = FractionFieldTextsOf(GetParam().value);
    EXPECT_EQ(texts.whole, GetParam().whole);
    EXPECT_EQ(texts.numerator, GetParam().numerator);
    EXPECT_EQ(texts.denominator, GetParam().denominator);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FractionFieldTextsTest,
    testing::Values(TextsCase{12.75, "12", "3", "4"}, TextsCase{12, "12", "", ""},
                    TextsCase{0.02, "0", "", ""}, // below 1/32: no fraction at all
                    TextsCase{12.0625, "12", "1", "16"},
                    TextsCase{0.3, "0", "9", "32"},     // truncated, not rounded
                    TextsCase{10.999, "10", "31", "32"}, // not rounded up to 11
                    TextsCase{-1.5, "-1", "-1", "2"}, TextsCase{-0.3, "0", "-9", "32"},
                    TextsCase{3e9, "3000000000", "", ""},
                    TextsCase{std::numeric_limits<double>::infinity(), "inf", "", ""}));

struct ValueCase {
    const char* whole;
    const char* numerator;
    const char* denominator;
    double value;
};

void PrintTo(const ValueCase& c, std::ostream* out) {
    *out << '"' << c.whole << "\" \"" << c.numerator << "\" \"" << c.denominator << '"';
}

class FractionFieldsValueTest : public testing::TestWithParam<ValueCase> {};

TEST_P(FractionFieldsValueTest, AddsTheFractionOnlyWhenBothPartsArePositive) {
    const ValueCase& c = GetParam();
    // The comparison is exact. The expected 12 + 1.0 / 3 therefore has to round just as the
    // function's own sum does.
    EXPECT_EQ(FractionFieldsValue(c.whole, c.numerator, c.denominator), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FractionFieldsValueTest,
    testing::Values(ValueCase{"12", "3", "4", 12.75}, ValueCase{"12", "3", "", 12},
                    ValueCase{"", "1", "2", 0.5}, ValueCase{"12", "1", "3", 12 + 1.0 / 3},
                    ValueCase{"12", "0", "4", 12}, ValueCase{"12", "3", "0", 12},
                    // A negative part is no fraction; atoi's reading of the rest.
                    ValueCase{"-1", "-1", "2", -1}, ValueCase{"5x", " 1", "2y", 5.5},
                    ValueCase{"", "", "", 0}));

TEST(DenominatorForKey, MapsTheFiveKeysAndRefusesTheRest) {
    // One key stands for a two-digit denominator, 1 for 16 and 3 for 32, so 6 is free to be
    // refused.
    EXPECT_EQ(DenominatorForKey(U'1'), "16");
    EXPECT_EQ(DenominatorForKey(U'2'), "2");
    EXPECT_EQ(DenominatorForKey(U'3'), "32");
    EXPECT_EQ(DenominatorForKey(U'4'), "4");
    EXPECT_EQ(DenominatorForKey(U'8'), "8");
    for (char32_t refused : {U'0', U'5', U'6', U'7', U'9', U'\b', U'a', U'/', U'\x16'}) {
        EXPECT_TRUE(DenominatorForKey(refused).empty()) << static_cast<unsigned>(refused);
    }
}

TEST(LayOutFractionFields, PlacesFieldsAndSeparatorsSideBySide) {
    // 150 wide, slash 4: the whole field gets (150 - 8) / 2 = 71, each fraction field 35.
    const FractionLayout layout = LayOutFractionFields(150, 20, 4, 2);
    EXPECT_EQ(layout.whole, (RectEdges{0, 2, 71, 20}));
    EXPECT_EQ(layout.inchSign, (RectEdges{71, 0, 75, 20}));
    EXPECT_EQ(layout.numerator, (RectEdges{75, 2, 110, 20}));
    EXPECT_EQ(layout.slash, (RectEdges{110, 0, 114, 20}));
    // The parts add up to 71 + 4 + 35 + 4 + 35 = 149, so the halving leaves the last of the 150
    // columns unused.
    EXPECT_EQ(layout.denominator, (RectEdges{114, 2, 149, 20}));
}

TEST(LayOutFractionFields, TruncatesBothHalvingsTowardZero) {
    // (7 - 6) / 2 = 0 and (1 - 6) / 2 = -2: a control too narrow for its separators gives
    // empty or inverted fields rather than a wrapped-around width.
    const FractionLayout narrow = LayOutFractionFields(7, 10, 3, 2);
    EXPECT_EQ(narrow.whole, (RectEdges{0, 2, 0, 10}));
    EXPECT_EQ(narrow.denominator, (RectEdges{6, 2, 6, 10}));
    const FractionLayout tooNarrow = LayOutFractionFields(1, 10, 3, 2);
    EXPECT_EQ(tooNarrow.whole, (RectEdges{0, 2, -2, 10}));
    // The numerator starts at -2 + 3 = 1 and is -2 / 2 = -1 wide, so its right edge is 0.
    EXPECT_EQ(tooNarrow.numerator, (RectEdges{1, 2, 0, 10}));
}

} // namespace
} // namespace lumisect
