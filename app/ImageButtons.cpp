/*
 * Resolves a point on the face to a button, then the button and the dialog's state to a reaction
 * and a cursor; clicks use the same two tests, so both agree.
 */
#include "app/ImageButtons.h"

namespace lumisect {

const RectEdges& ImageButtonRect(ImageButton button) {
    // The enumerator is the index, so the table must keep the enum's order.
    return kImageButtonRects[static_cast<std::size_t>(button)];
}

bool Contains(const RectEdges& rect, int x, int y) {
    // Right and bottom edges are outside: Exit spans 322 to 367, so x = 366 hits and 367 misses.
    return rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom;
}

std::optional<ImageButton> HitImageButton(int x, int y) {
    for (int n = 0; n < kImageButtonCount; ++n) {
        const auto button = static_cast<ImageButton>(n);
        if (Contains(ImageButtonRect(button), x, y)) {
            return button;
        }
    }
    return std::nullopt;
}

bool ImageButtonReacts(ImageButton button, bool bResultReady, DimensionFormat format) {
    switch (button) {
    case ImageButton::Show:
        return bResultReady;
    case ImageButton::Decimal:
        return format == DimensionFormat::Fractional;
    case ImageButton::Fractional:
        return format == DimensionFormat::Decimal;
    default:
        return true;
    }
}

FaceCursor FaceCursorAt(int x, int y, bool bResultReady, DimensionFormat format) {
    const std::optional<ImageButton> button = HitImageButton(x, y);
    if (!button) {
        return FaceCursor::Default;
    }
    return ImageButtonReacts(*button, bResultReady, format) ? FaceCursor::Hand : FaceCursor::No;
}

} // namespace lumisect
