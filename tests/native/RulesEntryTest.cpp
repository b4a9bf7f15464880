// The cutting rules dialog's logic without a window: the fields read into table rules in
// either display format, the refusals, and rules shown back in the fields.
#include <gtest/gtest.h>

#include "app/RulesEntry.h"

namespace {

using lumisect::DimensionFormat;
using lumisect::RulesEntryField;
using lumisect::RulesEntryTexts;
using lumisect::TableRules;

// Two directions are checked: blank texts must give no rules, and a full set of rules turned into
// texts by RulesEntryOf must come back unchanged through ReadRulesEntry. An empty message means
// the entry was accepted.
TEST(RulesEntry, BlankFieldsAreNoRulesAndRulesReadBackFromTheirFields) {
    TableRules rules;
    // A stage count set beforehand, so the blank entry has to clear what the rules held, not just
    // leave them alone.
    rules.stages = 7;
    ASSERT_EQ(lumisect::ReadRulesEntry({}, DimensionFormat::Decimal, rules).message, "");
    EXPECT_FALSE(rules.Any()) << "every field blank or at its first choice";

    TableRules set;
    set.stages = 3;
    set.firstCut = lumisect::FirstCut::Horizontal;
    set.trimCut = true;
    set.stripMin = 100;
    // Halves and quarters are exact both in a float and as fractions (3500 1/2, 12 3/4), so the
    // texts lose nothing in either format and the values can be compared with plain equality
    // below.
    set.stripMax = 3500.5f;
    set.minCutDistance = 20;
    set.minWaste = 12.75f;
    set.stockInOrder = true;
    for (const DimensionFormat format : {DimensionFormat::Decimal, DimensionFormat::Fractional}) {
        SCOPED_TRACE(static_cast<int>(format));
        const RulesEntryTexts texts = lumisect::RulesEntryOf(set, format);
        // Fresh for each format, so every value checked below can only have come from the texts.
        TableRules read;
        ASSERT_EQ(lumisect::ReadRulesEntry(texts, format, read).message, "");
        EXPECT_EQ(read.stages, 3);
        EXPECT_EQ(read.firstCut, lumisect::FirstCut::Horizontal);
        EXPECT_TRUE(read.trimCut);
        EXPECT_TRUE(read.stockInOrder);
        EXPECT_EQ(read.stripMin, 100.0f);
        EXPECT_EQ(read.stripMax, 3500.5f);
        EXPECT_EQ(read.minCutDistance, 20.0f);
        EXPECT_EQ(read.minWaste, 12.75f);
    }
    EXPECT_EQ(lumisect::RulesEntryOf(set, DimensionFormat::Fractional).minWaste, "12\" 3/4");
    EXPECT_EQ(lumisect::RulesEntryOf(TableRules{}, DimensionFormat::Decimal).stripMax, "");
}

TEST(RulesEntry, ALengthThatIsNoNumberOfZeroOrMoreIsRefusedInItsField) {
    struct Case {
        const char* stripMin;
        const char* stripMax;
        const char* distance;
        const char* waste;
        DimensionFormat format;
        RulesEntryField field;
        const char* message;
    };
    constexpr DimensionFormat kDecimal = DimensionFormat::Decimal;
    constexpr DimensionFormat kFraction = DimensionFormat::Fractional;
    // All but the last case fill a single field, so the reported field can only be that one. The
    // same text 5" 1/2 is refused here in decimal but would be a valid fraction, while 5" 1/0
    // fails even as a fraction. In the last case both lengths are valid alone, and 200 over 150 is
    // reported at the greatest width.
    const Case cases[] = {
        {"-1", "", "", "", kDecimal, RulesEntryField::StripMin,
         "The least strip width must be a number of 0 or more"},
        {"", "12 mm", "", "", kDecimal, RulesEntryField::StripMax,
         "The greatest strip width must be a number of 0 or more"},
        {"", "", "abc", "", kDecimal, RulesEntryField::MinCutDistance,
         "The least distance between cuts must be a number of 0 or more"},
        {"", "", "", "inf", kDecimal, RulesEntryField::MinWaste,
         "The minimum break-off width must be a number of 0 or more"},
        {"", "", "", "5\" 1/0", kFraction, RulesEntryField::MinWaste,
         "The minimum break-off width must be a number of 0 or more"},
        {"", "", "", "5\" 1/2", kDecimal, RulesEntryField::MinWaste,
         "The minimum break-off width must be a number of 0 or more"},
        {"200", "150", "", "", kDecimal, RulesEntryField::StripMax,
         "The greatest strip width must not be less than the least one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        RulesEntryTexts texts;
        texts.stripMin = c.stripMin;
        texts.stripMax = c.stripMax;
        texts.minCutDistance = c.distance;
        texts.minWaste = c.waste;
        TableRules rules;
        // A value that no case enters. In the 200 and 150 case each field reads well and only
        // their order fails, so storing fields before that check would lose the 9.
        rules.minWaste = 9;
        const lumisect::RulesEntryCheck check = lumisect::ReadRulesEntry(texts, c.format, rules);
        EXPECT_EQ(check.message, c.message);
        EXPECT_EQ(check.field, c.field);
        EXPECT_EQ(rules.minWaste, 9.0f) << "a refusal leaves the rules as they were";
    }
    // A strip with no greatest width has no order to keep; the fractional form takes a plain
    // number too.
    RulesEntryTexts texts;
    // The greatest width stays blank: taken as a limit of 0, it would make 200 too large and the
    // entry would be refused.
    texts.stripMin = "200";
    // Blanks around the number are ignored.
    texts.minWaste = " 2.5 ";
    TableRules rules;
    EXPECT_EQ(lumisect::ReadRulesEntry(texts, kFraction, rules).message, "");
    EXPECT_EQ(rules.minWaste, 2.5f);
}

} // namespace
