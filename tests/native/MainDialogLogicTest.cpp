// The decisions of the main dialog that need no window: cell texts, the entry checks, the
// main pane correction, the count dialog's number and the image buttons' hit areas.
#include "app/ImageButtons.h"
#include "app/PartRowText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using lumisect::DimensionFormat;
using lumisect::ImageButton;

TEST(PartCells, DecimalTextsShowTheFloatWithSixDigits) {
    EXPECT_EQ(lumisect::DimensionCellText(0.1f, DimensionFormat::Decimal), "0.1");
    // Six significant digits cannot hold seven, so the value is rounded and switches to exponent
    // form.
    EXPECT_EQ(lumisect::DimensionCellText(1234567.f, DimensionFormat::Decimal), "1.23457e+06");
    EXPECT_EQ(lumisect::DimensionCellText(120.5f, DimensionFormat::Fractional), "120\" 1/2");
    // The cell shows the zero-based index plus one; 32766 gives 32767, the largest signed 16-bit
    // number.
    EXPECT_EQ(lumisect::OrderCellText(0), "1");
    EXPECT_EQ(lumisect::OrderCellText(32766), "32767");
}

// The text is compared exactly: a lower-case first letter or a trailing space already means no
// rotation.
TEST(PartCells, OnlyYesAllowsRotation) {
    EXPECT_TRUE(lumisect::IsRotationAllowedText(lumisect::RotationCellText(true)));
    EXPECT_FALSE(lumisect::IsRotationAllowedText(lumisect::RotationCellText(false)));
    EXPECT_FALSE(lumisect::IsRotationAllowedText("yes"));
    EXPECT_FALSE(lumisect::IsRotationAllowedText("Yes "));
}

TEST(PartCells, FormatSwitchRoundTripLandsOnThirtySeconds) {
    // The fraction is cut down to whole thirty-seconds, not rounded: 0.3 x 32 = 9.6 gives 9/32,
    // where rounding would give 10/32, shown as 5/16.
    const std::string fractional =
        lumisect::ConvertDimensionCell("10.3", DimensionFormat::Fractional);
    EXPECT_EQ(fractional, "10\" 9/32");
    // 9/32 is 0.28125, and 10.28125 in six digits reads 10.2812. Switching the format there and
    // back therefore changes the size, here from 10.3.
    EXPECT_EQ(lumisect::ConvertDimensionCell(fractional, DimensionFormat::Decimal), "10.2812");

    struct Case {
        const char* text;
        DimensionFormat to;
        const char* expected;
    };
    // Fractions are shown in lowest terms, 0.75 being 24/32 and so 3/4, and a whole number has the
    // inch mark with no fraction. The last two rows convert the other way, where a large value
    // returns to exponent form.
    const Case cases[] = {
        {"250", DimensionFormat::Fractional, "250\""},
        {"12.75", DimensionFormat::Fractional, "12\" 3/4"},
        {"1e+06", DimensionFormat::Fractional, "1000000\""},
        {"12\" 3/4", DimensionFormat::Decimal, "12.75"},
        {"1000000\"", DimensionFormat::Decimal, "1e+06"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lumisect::ConvertDimensionCell(c.text, c.to), c.expected) << c.text;
    }
}

TEST(PartCheck, EachSideMustBeAboveZeroAndWithinTheMainPane) {
    // Comparisons with NaN are false, so a check that only refused values at or below zero or
    // above the limit would let it through. The NaN rows below require a refusal on either side.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float width, height;
        lumisect::PartCheck expected;
    };
    const Case cases[] = {
        {1000, 800, lumisect::PartCheck::Ok}, // equal to the main pane: accepted
        {0.001f, 0.001f, lumisect::PartCheck::Ok},
        {0, 100, lumisect::PartCheck::BadWidth},
        {-5, 100, lumisect::PartCheck::BadWidth},
        {1000.1f, 100, lumisect::PartCheck::BadWidth},
        {nan, 100, lumisect::PartCheck::BadWidth},
        {0, 0, lumisect::PartCheck::BadWidth}, // the width is checked first
        {100, 0, lumisect::PartCheck::BadHeight},
        {100, -1, lumisect::PartCheck::BadHeight},
        {100, 800.5f, lumisect::PartCheck::BadHeight},
        {100, nan, lumisect::PartCheck::BadHeight},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lumisect::CheckPartSize(c.width, c.height, 1000, 800), c.expected)
            << c.width << " x " << c.height;
    }
    EXPECT_EQ(lumisect::PartCheckMessage(lumisect::PartCheck::BadWidth),
              "The width must be between 0 and the main pane width");
    EXPECT_EQ(lumisect::PartCheckMessage(lumisect::PartCheck::BadHeight),
              "The height must be between 0 and the main pane height");
}

TEST(MainPaneCorrection, TooSmallASideTakesTheLargestPart) {
    // The largest width stands in the middle, so taking the first or the last entry would not
    // pass.
    const std::vector<double> widths{250, 980.5, 300};
    const lumisect::PaneCorrection corrected = lumisect::CorrectMainPane(900, widths);
    EXPECT_TRUE(corrected.corrected);
    EXPECT_EQ(corrected.value, 980.5);

    // A pane side equal to the largest part is big enough and is left as it is.
    const lumisect::PaneCorrection equal = lumisect::CorrectMainPane(980.5, widths);
    EXPECT_FALSE(equal.corrected);
    EXPECT_EQ(equal.value, 980.5);

    // An empty list holds any value, 0 included; a negative one is raised to 0.
    EXPECT_FALSE(lumisect::CorrectMainPane(0, {}).corrected);
    const lumisect::PaneCorrection negative = lumisect::CorrectMainPane(-3, {});
    EXPECT_TRUE(negative.corrected);
    EXPECT_EQ(negative.value, 0);
}

// Text without a leading number gives 0. Larger numbers wrap at 65536 into a signed 16-bit value:
// 65537 - 65536 = 1 and 40000 - 65536 = -25536. A caller must therefore expect zero and negative
// counts, even from positive text.
TEST(PartCount, ReadsLikeAtoiAndKeepsTheLow16Bits) {
    EXPECT_EQ(lumisect::PartCountOf("3"), 3);
    EXPECT_EQ(lumisect::PartCountOf(""), 0);
    EXPECT_EQ(lumisect::PartCountOf("abc"), 0);
    EXPECT_EQ(lumisect::PartCountOf("32767"), 32767);
    EXPECT_EQ(lumisect::PartCountOf("65537"), 1);
    EXPECT_EQ(lumisect::PartCountOf("40000"), -25536);
    EXPECT_EQ(lumisect::PartCountOf("-2"), -2);
}

TEST(ImageButtons, RectanglesHoldTheirLeftAndTopEdgesButNotRightAndBottom) {
    // The cast relies on the enumerators running from 0 to kImageButtonCount - 1 without gaps.
    for (int n = 0; n < lumisect::kImageButtonCount; ++n) {
        const auto button = static_cast<ImageButton>(n);
        const lumisect::RectEdges& rc = lumisect::ImageButtonRect(button);
        EXPECT_EQ(lumisect::HitImageButton(rc.left, rc.top), button) << n;
        // The last pixel inside is one short of the right and bottom edges, which already lie
        // outside.
        EXPECT_EQ(lumisect::HitImageButton(rc.right - 1, rc.bottom - 1), button) << n;
        // Just outside an edge the test only asks for a different result, not for an empty one, so
        // buttons may touch each other.
        EXPECT_NE(lumisect::HitImageButton(rc.right, rc.top), button) << n;
        EXPECT_NE(lumisect::HitImageButton(rc.left, rc.bottom), button) << n;
        EXPECT_NE(lumisect::HitImageButton(rc.left - 1, rc.top), button) << n;
        EXPECT_NE(lumisect::HitImageButton(rc.left, rc.top - 1), button) << n;
    }
    // A point on no button gives an empty optional, so callers must test the result before using
    // it.
    EXPECT_FALSE(lumisect::HitImageButton(10, 10).has_value());
}

TEST(ImageButtons, ShowAndTheFormatButtonsReactOnlyWhenTheyWouldChangeSomething) {
    const auto reacts = [](ImageButton button, bool bReady, DimensionFormat format) {
        return lumisect::ImageButtonReacts(button, bReady, format);
    };
    // Show follows bReady: with the same format, it reacts only once the flag is set.
    EXPECT_FALSE(reacts(ImageButton::Show, false, DimensionFormat::Decimal));
    EXPECT_TRUE(reacts(ImageButton::Show, true, DimensionFormat::Decimal));
    // A format button reacts only while the other format is current; pressing the current one
    // would change nothing. Neither needs bReady, which is false in these four calls.
    EXPECT_FALSE(reacts(ImageButton::Decimal, false, DimensionFormat::Decimal));
    EXPECT_TRUE(reacts(ImageButton::Decimal, false, DimensionFormat::Fractional));
    EXPECT_TRUE(reacts(ImageButton::Fractional, false, DimensionFormat::Decimal));
    EXPECT_FALSE(reacts(ImageButton::Fractional, false, DimensionFormat::Fractional));
    // These three react even with bReady false.
    for (ImageButton button : {ImageButton::Exit, ImageButton::Add, ImageButton::Calculate}) {
        EXPECT_TRUE(reacts(button, false, DimensionFormat::Fractional));
    }

    // The pointer: the barred circle where a press would do nothing, the hand elsewhere on a
    // button, and the dialog's own cursor off the buttons.
    EXPECT_EQ(lumisect::FaceCursorAt(321, 302, false, DimensionFormat::Decimal),
              lumisect::FaceCursor::No);
    // This point and the next differ by one pixel in x, with the same flag and format. Column 364
    // is still on the button and 365 is its excluded right edge, so the cursor goes from the hand
    // to the default.
    EXPECT_EQ(lumisect::FaceCursorAt(364, 345, true, DimensionFormat::Decimal),
              lumisect::FaceCursor::Hand);
    EXPECT_EQ(lumisect::FaceCursorAt(365, 345, true, DimensionFormat::Decimal),
              lumisect::FaceCursor::Default);
    // The same point is asked twice and only the format differs. The barred circle under Decimal
    // and the hand under Fractional match how the Decimal button reacts above, so cursor and press
    // must follow one rule.
    EXPECT_EQ(lumisect::FaceCursorAt(69, 362, false, DimensionFormat::Decimal),
              lumisect::FaceCursor::No);
    EXPECT_EQ(lumisect::FaceCursorAt(69, 362, false, DimensionFormat::Fractional),
              lumisect::FaceCursor::Hand);
}

} // namespace
