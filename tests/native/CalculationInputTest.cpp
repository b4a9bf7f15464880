// What Open shows of a part list, what the Calculate and Save commands read from the part
// list's cells without a window, and the progress dialog's clock text.
#include "app/PartRowText.h"
#include "optimizer/ElapsedTime.h"
#include "partlist/PartListCells.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using lumisect::DimensionFormat;
using lumisect::PartCells;
using lumisect::PartListEntry;

// Follows part sizes through text and back and pins down what each display format loses on the
// way. Cell texts become rows, rows become a part list and its saved text, and a part list becomes
// the sizes shown on Open. Each test builds its own data, so their order does not matter; the last
// one covers the elapsed-time text and shares nothing with the others.
TEST(PartListCells, RowsAreReadInTheDisplayFormat) {
    const std::vector<PartCells> decimal = {
        {"250", "120.5", "Yes"}, {"1e+06", "abc", "No"}, {"10", "5", "yes"}};
    const std::vector<lumisect::PartRow> rows =
        lumisect::ReadPartRows(decimal, DimensionFormat::Decimal);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].width, 250.f);
    EXPECT_EQ(rows[0].height, 120.5f);
    EXPECT_TRUE(rows[0].rotationAllowed);
    EXPECT_EQ(rows[1].width, 1e6f);
    EXPECT_EQ(rows[1].height, 0.f); // a text that does not parse gives 0
    EXPECT_FALSE(rows[1].rotationAllowed);
    EXPECT_FALSE(rows[2].rotationAllowed) << "only \"Yes\" exactly allows turning";

    // 9/32 is 0.28125, which a float holds exactly, so the sum 10.28125 can be compared without a
    // tolerance.
    const std::vector<PartCells> fractional = {{"10\" 9/32", "20\"", "Yes"}};
    const std::vector<lumisect::PartRow> inches =
        lumisect::ReadPartRows(fractional, DimensionFormat::Fractional);
    ASSERT_EQ(inches.size(), 1u);
    EXPECT_EQ(inches[0].width, 10.28125f);
    EXPECT_EQ(inches[0].height, 20.f);
}

TEST(PartListCells, OpenShowsEverySizeAsItsFieldOrCellText) {
    // Seven significant digits: Calculate reads back what the dialog shows.
    const lumisect::PartListContent content{
        100.00001f, 120.3f, {{50.00001f, 10.28125f, true}, {1234567, 0.1f, false}}};
    // The cells Open writes, and what Calculate reads back from them.
    EXPECT_EQ(lumisect::DimensionCellText(50.00001f, DimensionFormat::Decimal), "50");
    // 10.28125 lies exactly halfway between 10.2812 and 10.2813, and the six-digit text takes the
    // even last digit.
    EXPECT_EQ(lumisect::DimensionCellText(10.28125f, DimensionFormat::Decimal), "10.2812");
    EXPECT_EQ(lumisect::DimensionCellText(1234567, DimensionFormat::Decimal), "1.23457e+06");
    const lumisect::ShownPartList decimal =
        lumisect::ShowPartList(content, DimensionFormat::Decimal);
    EXPECT_EQ(decimal.mainWidth, 100.f);
    EXPECT_EQ(decimal.mainHeight, 120.3f);
    ASSERT_EQ(decimal.rows.size(), 2u);
    EXPECT_EQ(decimal.rows[0].width, 50.f);
    EXPECT_EQ(decimal.rows[0].height, 10.2812f);
    EXPECT_TRUE(decimal.rows[0].rotationAllowed);
    // The cell holds six digits, 1.23457e+06, and reading that text back gives 1234570 instead of
    // 1234567.
    EXPECT_EQ(decimal.rows[1].width, 1234570.f);
    EXPECT_FALSE(decimal.rows[1].rotationAllowed);

    // Fractional inches: the fraction fields and cells hold thirty-seconds at the finest.
    EXPECT_EQ(lumisect::DimensionCellText(50.00001f, DimensionFormat::Fractional), "50\"");
    EXPECT_EQ(lumisect::DimensionCellText(10.28125f, DimensionFormat::Fractional), "10\" 9/32");
    const lumisect::ShownPartList inches =
        lumisect::ShowPartList(content, DimensionFormat::Fractional);
    EXPECT_EQ(inches.mainWidth, 100.f);
    // The fraction is cut down to a whole thirty-second, not rounded: 0.3 x 32 is 9.6, which gives
    // 9/32, or 0.28125. The nearest would be 10/32, or 120.3125.
    EXPECT_EQ(inches.mainHeight, 120.28125f);
    ASSERT_EQ(inches.rows.size(), 2u);
    EXPECT_EQ(inches.rows[0].width, 50.f);
    EXPECT_EQ(inches.rows[0].height, 10.28125f);
}

TEST(PartListCells, SavedRowsKeepTheirOrderAndYesSetsTheFlag) {
    const std::vector<PartCells> cells = {
        {"300", "300", "Yes"}, // square: the file keeps the flag, only the job drops it
        {"250", "120.5", "No"},
        {"10", "20", "yes"}, // only "Yes" exactly
    };
    const std::vector<lumisect::PartRow> rows =
        lumisect::ReadPartRows(cells, DimensionFormat::Decimal);
    const lumisect::PartListContent content = lumisect::PartListOfRows(1000, 800, rows);
    EXPECT_EQ(content.mainWidth, 1000.f);
    EXPECT_EQ(content.mainHeight, 800.f);
    // Compares the whole list in order, so a dropped, added or moved row fails too.
    EXPECT_EQ(content.parts, (std::vector<PartListEntry>{
                                 {300, 300, true}, {250, 120.5f, false}, {10, 20, false}}));
}

TEST(PartListCells, FractionalCellsAreSavedAsDecimalNumbersOfSixDigits) {
    const std::vector<PartCells> cells = {{"10\" 9/32", "3\" 3/4", "No"},
                                          {"1234.567", "1", "Yes"}};
    // ReadPartRows takes one format for all the cells it is given, so each call gets a view of a
    // single row: the first in inches, the second in decimal.
    const std::vector<lumisect::PartRow> inches =
        lumisect::ReadPartRows({cells.data(), 1}, DimensionFormat::Fractional);
    const std::vector<lumisect::PartRow> decimal =
        lumisect::ReadPartRows({cells.data() + 1, 1}, DimensionFormat::Decimal);
    std::vector<lumisect::PartRow> rows = inches;
    rows.push_back(decimal[0]);
    // Sizes are written with six significant digits whichever format they were read in: 10.28125
    // becomes 10.2812 and 1234.567 becomes 1234.57. The rotation flag ends each row as 0 or 1.
    EXPECT_EQ(lumisect::FormatPartList(lumisect::PartListOfRows(120.5f, 96, rows)),
              "lumisect definition file\r\n120.5 96\r\n10.2812 3.75 0\r\n1234.57 1 1\r\n");
}

TEST(ElapsedTime, MinutesAndSecondsOfTwoDigitsAtLeast) {
    EXPECT_EQ(lumisect::FormatElapsedTime(0), "00:00");
    EXPECT_EQ(lumisect::FormatElapsedTime(9), "00:09");
    EXPECT_EQ(lumisect::FormatElapsedTime(65), "01:05");
    EXPECT_EQ(lumisect::FormatElapsedTime(3599), "59:59");
    // There is no hours field: 6000 seconds are 100 minutes, so the minutes grow past two digits.
    EXPECT_EQ(lumisect::FormatElapsedTime(6000), "100:00");
    EXPECT_EQ(lumisect::FormatElapsedTime(600000), "10000:00");
}

} // namespace
