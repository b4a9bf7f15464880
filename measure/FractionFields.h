// What the three-field fraction control computes without a window: the texts it shows for a
// value, the value it reads from its texts, the denominators the keyboard picks and where
// its fields and separators stand.
#pragma once

#include "measure/RectEdges.h"

#include <string>
#include <string_view>

namespace lumisect {

// The texts of the whole, numerator and denominator fields for a value: the numbers of
// FormatFraction, and both fraction fields empty when it would show no fraction.
struct FractionFieldTexts {
    std::string whole;
    std::string numerator;
    std::string denominator;
};
FractionFieldTexts FractionFieldTextsOf(double value);

// The value of the three texts, each read like atoi: whole + numerator / denominator when
// both are above 0, the whole number alone otherwise.
double FractionFieldsValue(std::string_view whole, std::string_view numerator,
                           std::string_view denominator);

// The text a typed key puts into the denominator field ("1" gives "16", "3" gives "32"), or
// an empty view for every key the field refuses.
std::string_view DenominatorForKey(char32_t key);

// The three fields and the two separators (inch sign, slash) from left to right, in the
// control's client pixels.
struct FractionLayout {
    RectEdges whole;
    RectEdges inchSign;
    RectEdges numerator;
    RectEdges slash;
    RectEdges denominator;
};

// The whole field takes half of what the separators leave and each fraction field half of
// that again; the fields start edgeHeight below the top so the sunken edge stays visible,
// the separators run the full height. slashWidth is the width of "/" on the control.
FractionLayout LayOutFractionFields(int clientWidth, int clientHeight, int slashWidth,
                                    int edgeHeight);

} // namespace lumisect
