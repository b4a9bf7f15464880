/*
 * Carries a list row's position, sizes and rotation flag into cell texts and back, leaving the
 * number formats to the dimension conversions.
 */
#include "partlist/CellText.h"

#include <cstdio>

namespace lumisect {

std::string OrderCellText(int nRow) {
    // Sixteen bytes hold any 32-bit int with its sign and the closing zero, so no order number is
    // cut.
    char text[16];
    std::snprintf(text, sizeof text, "%d", nRow + 1);
    return text;
}

std::string DimensionCellText(float value, DimensionFormat format) {
    return FormatDimension(static_cast<double>(value), format);
}

double ReadDimensionCell(std::string_view text, DimensionFormat format) {
    return ParseDimension(text, format);
}

std::string_view RotationCellText(bool bAllowed) {
    return bAllowed ? "Yes" : "No";
}

bool IsRotationAllowedText(std::string_view text) {
    return text == "Yes";
}

std::string ConvertDimensionCell(std::string_view text, DimensionFormat newFormat) {
    if (newFormat == DimensionFormat::Fractional) {
        return FormatFraction(ParseDecimal(text));
    }
    return FormatDecimal(ParseFraction(text));
}

} // namespace lumisect
