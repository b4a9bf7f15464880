// Which typed characters a decimal dimension field lets through, without a window: the
// field's Win32 side asks this for every WM_CHAR and either passes the character on to the
// edit control or refuses it.
#pragma once

#include <cstdint>

namespace lumisect {

// The class of a typed character. The numeric, letter and other classes are bits that a
// field's accept mask is tested against; control characters (backspace, Ctrl+C and the
// like) are let through whatever the mask says, or a field would lose its editing keys.
enum class DimCharClass : std::uint16_t {
    Always = 0,
    Numeric = 1,
    Letter = 2,
    Other = 4,
};

// What the classification needs of the field: its configuration and, for a field that
// allows them, the two facts about its text a decimal point and a minus sign depend on.
struct DimCharContext {
    bool allowDecimalPoint = false;
    bool textHasDecimalPoint = false; // anywhere in the whole text, selection or not
    bool allowMinus = false;
    bool selectionStartsAtZero = false;
};

// The digits are 0 to 9 and the letters the 52 ASCII ones: the classes are the same on
// every build, whatever the C library's locale tables say. Characters beyond ASCII count
// as other, so a field accepting digits refuses digits of other scripts, which the decimal
// reading could not read anyway.
DimCharClass ClassifyDimChar(char32_t ch, const DimCharContext& context) noexcept;

// Whether a field with the accept mask lets a character of the class through.
bool DimCharPasses(DimCharClass charClass, std::uint16_t acceptMask) noexcept;

} // namespace lumisect
