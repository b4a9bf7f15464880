/*
 * Writes the mark-up texts of the tips for pieces and cuts, and works out the rectangles where
 * those tips answer. A text starts from a printf template picked by the kind of piece and the
 * display format, and a part's text then grows by its optional lines. The rectangles come from
 * bitmap coordinates moved by kLayoutLeft and kLayoutTop. The functions share no state and can be
 * called in any order.
 */
#include "result/PieceTips.h"

#include "measure/DimensionText.h"

#include <algorithm>
#include <cstdio>

namespace lumisect {

namespace {

// The Decimal templates take doubles for %g and the Fractional ones C strings for %s, so arguments
// must match their template in type and order. The doubled percent sign prints as one.
constexpr const char* kPartDecimal =
    "<b><ct=0x0000FF><al_c>Individual part</b><br><ct=0x00AA00><hr=100%%></ct><br>"
    "Order=%d<br>Width=%g<br>Height=%g";
constexpr const char* kPartFractional =
    "<b><ct=0x0000FF><al_c>Individual part</b><br><ct=0x00AA00><hr=100%%></ct><br>"
    "Order=%d<br>Width=%s<br>Height=%s";
constexpr const char* kScrapDecimal =
    "<b><ct=0x0000FF><al_c>Unused scrap</b><br><ct=0x00AA00><hr=100%%></ct><br>"
    "Width=%g<br>Height=%g";
constexpr const char* kScrapFractional =
    "<b><ct=0x0000FF><al_c>Unused scrap</b><br><ct=0x00AA00><hr=100%%></ct><br>"
    "Width=%s<br>Height=%s";
constexpr const char* kOffcutDecimal =
    "<b><ct=0x0000FF><al_c>Offcut to keep</b><br><ct=0x00AA00><hr=100%%></ct><br>"
    "Id=%s<br>Width=%g<br>Height=%g";
constexpr const char* kOffcutFractional =
    "<b><ct=0x0000FF><al_c>Offcut to keep</b><br><ct=0x00AA00><hr=100%%></ct><br>"
    "Id=%s<br>Width=%s<br>Height=%s";

// A part of a job with table rules or stacks: its place in the order off the table, and its
// stack with its sequence in it.
constexpr const char* kOffTheTable = "<br>Off the table=%d";
constexpr const char* kStack = "<br>Stack=%d<br>Sequence=%d";

// printf into a string: measured first, so no length of a value is too long.
template <class... Args> std::string Format(const char* pszFormat, Args... args) {
    // With no buffer the first call writes nothing and returns the length without the terminator.
    const int nLength = std::snprintf(nullptr, 0, pszFormat, args...);
    if (nLength <= 0) {
        return {};
    }
    // One character more makes room for the terminator, which the resize then drops: "<br>Off the
    // table=3" has 19 characters, so 20 are allocated and 19 kept.
    std::string text(static_cast<std::size_t>(nLength) + 1, '\0');
    std::snprintf(text.data(), text.size(), pszFormat, args...);
    text.resize(static_cast<std::size_t>(nLength));
    return text;
}

constexpr const char* kCut = "<b><ct=0x0000FF><al_c>Cut %d</b><br><ct=0x00AA00><hr=100%%></ct><br>"
                             "Level=%d<br>Length=%s";

} // namespace

std::string PieceTipText(const LayoutPiece& piece, DimensionFormat format) {
    const auto width = static_cast<double>(piece.extents.horizontal);
    const auto height = static_cast<double>(piece.extents.vertical);
    const bool bPart = piece.kind == PieceKind::Part;
    // The id is the program's own ("O12"), no mark-up in it.
    const char* pszId = piece.offcutId.c_str();
    if (!bPart && !piece.offcutId.empty()) {
        // The strings from FormatFraction are temporaries that live until the whole expression
        // ends, so their pointers stay valid while Format runs.
        return format == DimensionFormat::Decimal
                   ? Format(kOffcutDecimal, pszId, width, height)
                   : Format(kOffcutFractional, pszId, FormatFraction(width).c_str(),
                            FormatFraction(height).c_str());
    }
    if (!bPart) {
        return format == DimensionFormat::Decimal
                   ? Format(kScrapDecimal, width, height)
                   : Format(kScrapFractional, FormatFraction(width).c_str(),
                            FormatFraction(height).c_str());
    }
    std::string text = format == DimensionFormat::Decimal
                           ? Format(kPartDecimal, piece.order, width, height)
                           : Format(kPartFractional, piece.order, FormatFraction(width).c_str(),
                                    FormatFraction(height).c_str());
    if (piece.sequence > 0) {
        text += Format(kOffTheTable, piece.sequence);
    }
    // The stack lines need a place off the table as well, so a part in a stack whose sequence is 0
    // shows neither.
    if (piece.sequence > 0 && piece.stack.InStack()) {
        text += Format(kStack, piece.stack.stack, piece.stack.sequence);
    }
    return text;
}

RectEdges PieceToolRect(const LayoutPiece& piece) {
    RectEdges rect{piece.rect.left + kLayoutLeft, piece.rect.top + kLayoutTop,
                   piece.rect.right + kLayoutLeft, piece.rect.bottom + kLayoutTop};
    // Done after the move, and to the far edges alone: left and right both at 40 become 40 and 41.
    rect.right = std::max(rect.right, rect.left + 1);
    rect.bottom = std::max(rect.bottom, rect.top + 1);
    return rect;
}

std::string CutTipText(const Cut& cut, DimensionFormat format) {
    const std::string length = DimensionLabel(cut.length, format);
    return Format(kCut, cut.number, cut.level, length.c_str());
}

RectEdges CutToolRect(const CutLine& line) {
    constexpr int kReach = 2;
    // The line may run in either direction, hence min and max. The extra 1 is there because the
    // right and bottom edges lie just past the last pixel: before the move, a vertical line at x
    // 50 gives 48 to 53, five pixels. The band also reaches two pixels beyond the line's ends.
    return RectEdges{std::min(line.from.x, line.to.x) - kReach + kLayoutLeft,
                     std::min(line.from.y, line.to.y) - kReach + kLayoutTop,
                     std::max(line.from.x, line.to.x) + kReach + 1 + kLayoutLeft,
                     std::max(line.from.y, line.to.y) + kReach + 1 + kLayoutTop};
}

} // namespace lumisect
