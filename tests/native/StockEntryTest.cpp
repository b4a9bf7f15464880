// The stock dialog's logic without a window: an entry read into a kind, a kind shown back in
// the fields and cells, the mode a stock takes, the note of the parts a plan leaves out.
#include <gtest/gtest.h>

#include "app/StockEntry.h"

namespace {

using lumisect::StockEntryField;
using lumisect::StockEntryTexts;
using lumisect::StockKind;

// Sets the size alone, so each test changes just the fields it is about and the others keep the
// values StockEntryTexts starts with.
StockEntryTexts Texts(std::string width, std::string height) {
    StockEntryTexts texts;
    texts.width = std::move(width);
    texts.height = std::move(height);
    return texts;
}

TEST(StockEntry, BlankFieldsAreTheDefaultsAndAKindReadsBackFromItsFields) {
    // The spaces around the width, and around the id below, must be dropped: 3210 has to read as a
    // number and the id has to come back as R-17.
    StockEntryTexts texts = Texts(" 3210 ", "2250");
    texts.id = "  R-17 ";
    StockKind kind;
    ASSERT_EQ(lumisect::ReadStockEntry(texts, kind).message, "");
    EXPECT_EQ(kind.id, "R-17");
    EXPECT_EQ(kind.quantity, lumisect::kUnlimited);
    // A blank cost becomes the sheet's area, here 3210 x 2250 = 7222500.
    EXPECT_EQ(kind.cost, 3210.0 * 2250.0);
    EXPECT_EQ(kind.trims.left, 0.0f);

    // The cost is still blank and the same kind is read into again, so the area cost of the first
    // read has to be overwritten with 0.
    texts.offcut = true;
    ASSERT_EQ(lumisect::ReadStockEntry(texts, kind).message, "");
    EXPECT_EQ(kind.cost, 0.0) << "an offcut is there anyway";

    // Fresh texts clear the id and the offcut mark of the earlier reads. The fractions used from
    // here on (0.25, 0.5) are exact in binary, which lets the test compare floats for equality.
    texts = Texts("1200.25", "800");
    texts.quantity = "3";
    texts.cost = "12.5";
    texts.trimLeft = "10";
    texts.trimBottom = "0.5";
    ASSERT_EQ(lumisect::ReadStockEntry(texts, kind).message, "");
    // A new kind, so the values compared below can only have come through the texts that
    // StockEntryOf wrote.
    StockKind again;
    ASSERT_EQ(lumisect::ReadStockEntry(lumisect::StockEntryOf(kind), again).message, "");
    EXPECT_EQ(again.width, 1200.25f);
    EXPECT_EQ(again.quantity, 3);
    EXPECT_EQ(again.cost, 12.5);
    EXPECT_EQ(again.trims.left, 10.0f);
    EXPECT_EQ(again.trims.bottom, 0.5f);
    // The first cell is empty because the last read had no id, which also shows that the old R-17
    // was replaced. The four trims share one cell, left first and bottom last, and the trims left
    // blank show as 0.
    EXPECT_EQ(lumisect::StockCells(kind),
              (std::array<std::string, lumisect::kStockColumnCount>{"", "1200.25", "800", "3",
                                                                    "12.5", "No", "10 0 0 0.5"}));
}

TEST(StockEntry, ARefusalNamesTheFieldAndWhy) {
    struct Case {
        StockEntryTexts texts;
        StockEntryField field;
        const char* message;
    };
    StockEntryTexts negativeQuantity = Texts("10", "10");
    negativeQuantity.quantity = "-2";
    // 5 + 5 takes up the whole width of 10, so trims that exactly meet are already refused. Both
    // sides share the fault, and the left one is named.
    StockEntryTexts wideTrims = Texts("10", "10");
    wideTrims.trimLeft = "5";
    wideTrims.trimRight = "5";
    StockEntryTexts badTop = Texts("10", "10");
    badTop.trimTop = "x";
    // Each entry has a single fault, so the field expected does not depend on the order of the
    // checks. A blank width is refused, unlike a blank quantity, cost or trim, which has a
    // default.
    const Case cases[] = {
        {Texts("", "10"), StockEntryField::Width,
         "The width of the stock kind is not a number above 0"},
        {Texts("10", "0"), StockEntryField::Height,
         "The height of the stock kind is not a number above 0"},
        {negativeQuantity, StockEntryField::Quantity,
         "The quantity of the stock kind is not a whole number of 0 or more"},
        {wideTrims, StockEntryField::TrimLeft,
         "The trims of the stock kind leave no area of the sheet"},
        {badTop, StockEntryField::TrimTop,
         "The top trim of the stock kind is not a number of 0 or more"},
    };
    for (const Case& c : cases) {
        StockKind kind;
        // The texts in these cases carry no id, so a read that wrote to the kind before refusing
        // would lose this marker.
        kind.id = "untouched";
        const lumisect::StockEntryCheck check = lumisect::ReadStockEntry(c.texts, kind);
        EXPECT_EQ(check.message, c.message);
        EXPECT_EQ(check.field, c.field) << c.message;
        EXPECT_EQ(kind.id, "untouched") << c.message;
    }
}

TEST(StockEntry, SeveralKindsOrALimitedOneTakeTheLeastCostSearch) {
    StockKind unlimited;
    unlimited.width = unlimited.height = 100;
    StockKind limited = unlimited;
    limited.quantity = 4;
    EXPECT_FALSE(lumisect::StockNeedsLeastCost({}));
    EXPECT_FALSE(lumisect::StockNeedsLeastCost(std::vector<StockKind>{unlimited}));
    EXPECT_TRUE(lumisect::StockNeedsLeastCost(std::vector<StockKind>{limited}));
    // Two equal unlimited kinds are enough: the number of kinds decides, not whether they differ.
    EXPECT_TRUE(lumisect::StockNeedsLeastCost(std::vector<StockKind>{unlimited, unlimited}));
}

// The wording changes with the count: singular for one part, "and" before the last of a few, and a
// cut-off list for many.
TEST(StockEntry, ThePartsLeftOutAreCountedAndNamed) {
    EXPECT_EQ(lumisect::UnplacedPartsText(std::vector<std::int16_t>{4}),
              "The stock is not enough for every part: 1 part could not be placed (part 4). "
              "Add stock and calculate again to place them.");
    EXPECT_EQ(lumisect::UnplacedPartsText(std::vector<std::int16_t>{4, 7, 9}),
              "The stock is not enough for every part: 3 parts could not be placed (parts 4, 7 "
              "and 9). Add stock and calculate again to place them.");
    std::vector<std::int16_t> many;
    for (std::int16_t n = 1; n <= 25; ++n) {
        many.push_back(n);
    }
    const std::string text = lumisect::UnplacedPartsText(many);
    EXPECT_NE(text.find("25 parts could not be placed (parts 1, 2, "), std::string::npos);
    // The list stops after 20 numbers and counts the rest, 25 - 20 = 5. The count at the start of
    // the text remains the full 25.
    EXPECT_NE(text.find(", 20 and 5 more)"), std::string::npos) << text;
}

// A flaw of the fields is read as the stock files read one, for the sheet of the kind in the
// fields; a refusal names the field to put right. A kind's flaws are checked again when the kind
// is added or replaced, since its size may have changed since.
TEST(StockEntry, AFlawIsReadForTheSheetAndItsRefusalsNameTheirFields) {
    StockKind sheet;
    sheet.width = 3210;
    sheet.height = 2250;
    lumisect::Flaw flaw;
    // The four texts are left, top, width and height, while a flaw holds its edges: right is 1200
    // + 15.5 = 1215.5 and bottom is 800 + 10 = 810. FlawCells turns the edges back into a width
    // and a height.
    ASSERT_EQ(lumisect::ReadFlawEntry({" 1200", "800 ", "15.5", "10"}, sheet, flaw).message, "");
    EXPECT_EQ(flaw.left, 1200.0f);
    EXPECT_EQ(flaw.right, 1215.5f);
    EXPECT_EQ(flaw.bottom, 810.0f);
    EXPECT_EQ(lumisect::FlawCells(flaw), (std::array<std::string, 4>{"1200", "800", "15.5", "10"}));

    struct Case {
        lumisect::FlawEntryTexts texts;
        StockEntryField field;
        const char* message;
    };
    // In the last case each number is valid by itself, but 3200 + 20 = 3220 passes the sheet's
    // width of 3210. The left edge is the field named, though a smaller width would cure it too.
    const Case cases[] = {
        {{"-1", "0", "5", "5"},
         StockEntryField::FlawLeft,
         "The left edge of the flaw is not a number of 0 or more"},
        {{"0", "x", "5", "5"},
         StockEntryField::FlawTop,
         "The top edge of the flaw is not a number of 0 or more"},
        {{"0", "0", "0", "5"},
         StockEntryField::FlawWidth,
         "The width of the flaw is not a number above 0"},
        {{"0", "0", "5", ""},
         StockEntryField::FlawHeight,
         "The height of the flaw is not a number above 0"},
        {{"0", "0", "5", "0"},
         StockEntryField::FlawHeight,
         "The height of the flaw is not a number above 0"},
        {{"3200", "0", "20", "5"},
         StockEntryField::FlawLeft,
         "The flaw lies outside the sheet of the stock kind"},
    };
    for (const Case& c : cases) {
        // None of the cases would give a right edge of 3, so the check on it below notices a
        // refused flaw that was written anyway.
        lumisect::Flaw kept{1, 2, 3, 4};
        const lumisect::StockEntryCheck check = lumisect::ReadFlawEntry(c.texts, sheet, kept);
        EXPECT_EQ(check.message, c.message);
        EXPECT_EQ(check.field, c.field) << c.message;
        EXPECT_EQ(kept.right, 3.0f) << "a refused flaw leaves the one given as it was";
    }

    // The second flaw ends exactly on the sheet's right and bottom edges, which still counts as
    // inside.
    sheet.flaws = {flaw, lumisect::Flaw{3000, 2000, 3210, 2250}};
    EXPECT_EQ(lumisect::CheckKindFlaws(sheet).message, "");
    // At a width of 3000 the first flaw, ending at 1215.5, still fits, but the second reaches to
    // 3210. The message counts flaws from 1, so the one at index 1 is called Flaw 2.
    sheet.width = 3000;
    const lumisect::StockEntryCheck shrunk = lumisect::CheckKindFlaws(sheet);
    EXPECT_EQ(shrunk.message, "Flaw 2 of the stock kind lies outside its sheet");
    EXPECT_EQ(shrunk.field, StockEntryField::Flaws);
}

} // namespace
