/*
 * Checks the two steps that decide whether a typed character may enter a dimension field.
 * ClassifyDimChar sorts a character into a class, using four context flags that affect only the
 * point and the minus in these cases. DimCharPasses then tests that class against a bit mask. The
 * first step is table-driven through a parameterized test, the second loops over a local table,
 * and no state is shared between cases.
 */
#include "app/DimCharFilter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

namespace lumisect {
namespace {

// The configuration the main dialog gives its five fields: a point, no minus.
constexpr DimCharContext kPointOnly{true, false, false, false};
// Differs from kPointOnly in the second flag alone, so the same '.' turning from Numeric to Other
// is due to that flag.
constexpr DimCharContext kPointTyped{true, true, false, false};
constexpr DimCharContext kMinusAtStart{false, false, true, true};
// Only the last flag differs from kMinusAtStart; it alone moves '-' from Numeric to Other.
constexpr DimCharContext kMinusInside{false, false, true, false};
// The last flag stays true so that '-' is refused for lack of permission, not because of its
// position.
constexpr DimCharContext kNothingAllowed{false, false, false, true};

struct ClassCase {
    const char* what;
    char32_t ch;
    DimCharContext context;
    DimCharClass expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ClassCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const ClassCase& c, std::ostream* out) {
    *out << c.what;
}

class DimCharClassTest : public testing::TestWithParam<ClassCase> {};

TEST_P(DimCharClassTest, Classifies) {
    EXPECT_EQ(ClassifyDimChar(GetParam().ch, GetParam().context), GetParam().expected);
}

// The characters next to each range pin its ends: '/' and ':' around the digits, '@' and '['
// around the capitals, '`' and '{' around the small letters. Codes below 32 are Always, but 127 is
// Other, as are digits and letters outside ASCII.
INSTANTIATE_TEST_SUITE_P(
    Cases, DimCharClassTest,
    testing::Values(
        ClassCase{"backspace", U'\b', kNothingAllowed, DimCharClass::Always},
        ClassCase{"ctrl+v", U'\x16', kNothingAllowed, DimCharClass::Always},
        ClassCase{"unit separator 31", U'\x1f', kNothingAllowed, DimCharClass::Always},
        ClassCase{"blank 32", U' ', kPointOnly, DimCharClass::Other},
        ClassCase{"digit 0", U'0', kNothingAllowed, DimCharClass::Numeric},
        ClassCase{"digit 9", U'9', kNothingAllowed, DimCharClass::Numeric},
        ClassCase{"slash before 0", U'/', kPointOnly, DimCharClass::Other},
        ClassCase{"colon after 9", U':', kPointOnly, DimCharClass::Other},
        ClassCase{"first point", U'.', kPointOnly, DimCharClass::Numeric},
        ClassCase{"second point", U'.', kPointTyped, DimCharClass::Other},
        ClassCase{"point not allowed", U'.', kNothingAllowed, DimCharClass::Other},
        ClassCase{"comma", U',', kPointOnly, DimCharClass::Other},
        ClassCase{"minus at the start", U'-', kMinusAtStart, DimCharClass::Numeric},
        ClassCase{"minus inside", U'-', kMinusInside, DimCharClass::Other},
        ClassCase{"minus not allowed", U'-', kNothingAllowed, DimCharClass::Other},
        ClassCase{"plus", U'+', kMinusAtStart, DimCharClass::Other},
        ClassCase{"letter A", U'A', kPointOnly, DimCharClass::Letter},
        ClassCase{"letter z", U'z', kPointOnly, DimCharClass::Letter},
        ClassCase{"letter e of an exponent", U'e', kPointOnly, DimCharClass::Letter},
        ClassCase{"at sign before A", U'@', kPointOnly, DimCharClass::Other},
        ClassCase{"bracket after Z", U'[', kPointOnly, DimCharClass::Other},
        ClassCase{"backquote before a", U'`', kPointOnly, DimCharClass::Other},
        ClassCase{"brace after z", U'{', kPointOnly, DimCharClass::Other},
        ClassCase{"delete 127", U'\x7f', kPointOnly, DimCharClass::Other},
        ClassCase{"arabic-indic three", U'\x663', kPointOnly, DimCharClass::Other},
        ClassCase{"fullwidth one", U'\xff11', kPointOnly, DimCharClass::Other},
        ClassCase{"e acute", U'\xe9', kPointOnly, DimCharClass::Other}));

TEST(DimCharPasses, TheMaskSelectsClassesAndControlCharactersAlwaysPass) {
    struct Case {
        DimCharClass charClass;
        std::uint16_t mask;
        bool passes;
    };
    // Numeric is bit 1, Letter bit 2 and Other bit 4, so mask 6 admits Letter and Other but not
    // Numeric. 0xFFF8 sets every bit except those three, and Other still fails. Always passes even
    // with mask 0.
    const Case cases[] = {
        {DimCharClass::Numeric, 1, true},  {DimCharClass::Letter, 1, false},
        {DimCharClass::Other, 1, false},   {DimCharClass::Always, 1, true},
        {DimCharClass::Always, 0, true},   {DimCharClass::Numeric, 0, false},
        {DimCharClass::Letter, 2, true},   {DimCharClass::Numeric, 2, false},
        {DimCharClass::Other, 4, true},    {DimCharClass::Letter, 4, false},
        {DimCharClass::Letter, 6, true},   {DimCharClass::Other, 6, true},
        {DimCharClass::Numeric, 6, false}, {DimCharClass::Other, 0xFFF8, false},
    };
    for (const Case& c : cases) {
        // All rows share this one check, so the message has to identify the failing row; EXPECT_EQ
        // lets the remaining rows run.
        EXPECT_EQ(DimCharPasses(c.charClass, c.mask), c.passes)
            << "class " << static_cast<int>(c.charClass) << " mask " << c.mask;
    }
}

} // namespace
} // namespace lumisect
