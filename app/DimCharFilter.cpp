#include "app/DimCharFilter.h"

namespace lumisect {

DimCharClass ClassifyDimChar(char32_t ch, const DimCharContext& context) noexcept {
    if (ch < U' ') {
        return DimCharClass::Always;
    }
    if (ch >= U'0' && ch <= U'9') {
        return DimCharClass::Numeric;
    }
    // One decimal point per field, judged by the whole text: a point typed over a selection
    // holding the existing one is refused too, which costs the user one Delete at most.
    if (ch == U'.' && context.allowDecimalPoint && !context.textHasDecimalPoint) {
        return DimCharClass::Numeric;
    }
    if (ch == U'-' && context.allowMinus && context.selectionStartsAtZero) {
        return DimCharClass::Numeric;
    }
    if ((ch >= U'A' && ch <= U'Z') || (ch >= U'a' && ch <= U'z')) {
        return DimCharClass::Letter;
    }
    return DimCharClass::Other;
}

bool DimCharPasses(DimCharClass charClass, std::uint16_t acceptMask) noexcept {
    return charClass == DimCharClass::Always ||
           (static_cast<std::uint16_t>(charClass) & acceptMask) != 0;
}

} // namespace lumisect
