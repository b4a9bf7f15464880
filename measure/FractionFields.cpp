#include "measure/FractionFields.h"

#include "measure/DimensionText.h"

#include <string>

namespace lumisect {

FractionFieldTexts FractionFieldTextsOf(double value) {
    const FractionParts parts = SplitFraction(value);
    FractionFieldTexts texts;
    // The same whole number as the text form, so the field and a list cell never disagree,
    // also for values beyond the range of int.
    texts.whole = FormatWholeInches(parts.whole);
    if (parts.numerator != 0) {
        texts.numerator = std::to_string(parts.numerator);
        texts.denominator = std::to_string(parts.denominator);
    }
    return texts;
}

double FractionFieldsValue(std::string_view whole, std::string_view numerator,
                           std::string_view denominator) {
    const int wholeNumber = ParseInteger(whole);
    const int numeratorNumber = ParseInteger(numerator);
    const int denominatorNumber = ParseInteger(denominator);
    if (numeratorNumber > 0 && denominatorNumber > 0) {
        return static_cast<double>(numeratorNumber) / denominatorNumber + wholeNumber;
    }
    return wholeNumber;
}

std::string_view DenominatorForKey(char32_t key) {
    // One key stroke per denominator: 1 and 3 stand for 16 and 32 by their first digit, the
    // other three for themselves.
    switch (key) {
    case U'1':
        return "16";
    case U'2':
        return "2";
    case U'3':
        return "32";
    case U'4':
        return "4";
    case U'8':
        return "8";
    default:
        return {};
    }
}

FractionLayout LayOutFractionFields(int clientWidth, int clientHeight, int slashWidth,
                                    int edgeHeight) {
    const int wholeWidth = (clientWidth - 2 * slashWidth) / 2;
    const int fractionWidth = wholeWidth / 2;
    FractionLayout layout;
    int x = 0;
    const auto next = [&](RectEdges& rect, int width, int top) {
        rect = {x, top, x + width, clientHeight};
        x += width;
    };
    next(layout.whole, wholeWidth, edgeHeight);
    next(layout.inchSign, slashWidth, 0);
    next(layout.numerator, fractionWidth, edgeHeight);
    next(layout.slash, slashWidth, 0);
    next(layout.denominator, fractionWidth, edgeHeight);
    return layout;
}

} // namespace lumisect
