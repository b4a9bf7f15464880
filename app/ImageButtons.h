// The image buttons of the main dialog's face: rectangles of the background picture, not
// windows. Which one a point hits, whether it reacts in the present state, and which cursor
// the pointer takes over it are decided here, without a window.
#pragma once

#include "measure/DimensionText.h"
#include "measure/RectEdges.h"

#include <array>
#include <optional>

namespace lumisect {

// In the order they are tested.
enum class ImageButton {
    Exit, Add, Replace, Remove, New, Open, Save, Calculate, Show, Decimal, Fractional
};
inline constexpr int kImageButtonCount = 11;

// Client pixels of the face, by edges: a point hits when left <= x < right and
// top <= y < bottom.
inline constexpr std::array<RectEdges, kImageButtonCount> kImageButtonRects{{
    {322, 18, 367, 56},   // Exit
    {141, 304, 184, 340}, // Add
    {197, 308, 229, 338}, // Replace
    {247, 309, 271, 338}, // Remove
    {331, 89, 358, 121},  // New
    {329, 134, 361, 166}, // Open
    {329, 180, 361, 212}, // Save
    {325, 238, 364, 265}, // Calculate
    {321, 302, 365, 346}, // Show
    {69, 362, 187, 395},  // Decimal
    {198, 362, 316, 395}, // Fractional
}};

// A press above this line, outside every button, drags the window.
inline constexpr int kDragStripHeight = 60;

const RectEdges& ImageButtonRect(ImageButton button);
bool Contains(const RectEdges& rect, int x, int y);

// The first button whose rectangle holds the point.
std::optional<ImageButton> HitImageButton(int x, int y);

// Show only with a result to show; each format button only while the other format is on.
bool ImageButtonReacts(ImageButton button, bool bResultReady, DimensionFormat format);

// The pointer over the face: the hand over a button that reacts, the barred circle over one
// that does not, and the dialog's own cursor elsewhere.
enum class FaceCursor { Default, Hand, No };
FaceCursor FaceCursorAt(int x, int y, bool bResultReady, DimensionFormat format);

} // namespace lumisect
