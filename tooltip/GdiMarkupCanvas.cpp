#include "tooltip/GdiMarkupCanvas.h"

#include "measure/RectEdgesGdi.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cwchar>

lumisect::MarkupColourTable DefaultMarkupColoursFromSystem() {
    return lumisect::DefaultMarkupColours(
        static_cast<lumisect::MarkupColour>(GetSysColor(COLOR_INFOTEXT)),
        static_cast<lumisect::MarkupColour>(GetSysColor(COLOR_INFOBK)),
        static_cast<lumisect::MarkupColour>(GetSysColor(COLOR_BTNSHADOW)));
}

// Copies field by field; ToLogFont is the reverse and must be kept in step when a field is added.
lumisect::MarkupFont ToMarkupFont(const LOGFONTW& font) {
    lumisect::MarkupFont markup;
    markup.height = font.lfHeight;
    markup.width = font.lfWidth;
    markup.escapement = font.lfEscapement;
    markup.orientation = font.lfOrientation;
    markup.weight = font.lfWeight;
    markup.italic = font.lfItalic;
    markup.underline = font.lfUnderline;
    markup.strikeOut = font.lfStrikeOut;
    markup.charSet = font.lfCharSet;
    markup.outPrecision = font.lfOutPrecision;
    markup.clipPrecision = font.lfClipPrecision;
    markup.quality = font.lfQuality;
    markup.pitchAndFamily = font.lfPitchAndFamily;
    // The length is bounded by the field, so a name that fills all LF_FACESIZE characters without
    // a null is not read past its end.
    markup.faceName.assign(font.lfFaceName, wcsnlen(font.lfFaceName, LF_FACESIZE));
    return markup;
}

LOGFONTW ToLogFont(const lumisect::MarkupFont& font) {
    // Zeroing the structure supplies the null after the face name, because copy_n below writes
    // only the characters themselves.
    LOGFONTW logFont{};
    logFont.lfHeight = font.height;
    logFont.lfWidth = font.width;
    logFont.lfEscapement = font.escapement;
    logFont.lfOrientation = font.orientation;
    logFont.lfWeight = font.weight;
    logFont.lfItalic = font.italic;
    logFont.lfUnderline = font.underline;
    logFont.lfStrikeOut = font.strikeOut;
    logFont.lfCharSet = font.charSet;
    logFont.lfOutPrecision = font.outPrecision;
    logFont.lfClipPrecision = font.clipPrecision;
    logFont.lfQuality = font.quality;
    logFont.lfPitchAndFamily = font.pitchAndFamily;
    // A face name too long for the field is cut, and always ends in a null.
    const std::size_t length = std::min<std::size_t>(font.faceName.size(), LF_FACESIZE - 1);
    std::copy_n(font.faceName.begin(), length, logFont.lfFaceName);
    return logFont;
}

namespace {

// GDI takes the count as an int, and a string_view need not end in a null, so the length always
// goes along with the pointer.
int TextLength(std::wstring_view text) {
    return static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
}

// Resource numbers are 16 bits; a larger one names no resource (rather than the one its low
// word would name).
bool IsResourceNumber(unsigned int number) {
    // Without the upper bound the cast to WORD in the loaders would turn 65537 into resource 1.
    // Zero is refused as well.
    return number != 0 && number <= 0xFFFF;
}

// An icon resource at cx x cy (0 x 0: its own size); none for a number no resource has.
CIcon LoadIconResource(HINSTANCE hInstance, unsigned int number, int cx, int cy) {
    if (!IsResourceNumber(number)) {
        return CIcon();
    }
    return CIcon(hInstance, static_cast<WORD>(number), cx, cy);
}

// The icon's own width and height.
lumisect::MarkupSize IconSize(const CIcon& icon) {
    const SIZE size = IconOwnSize(icon.Get());
    return {static_cast<int>(size.cx), static_cast<int>(size.cy)};
}

CBitmap LoadBitmapResource(HINSTANCE hInstance, unsigned int number) {
    if (!IsResourceNumber(number)) {
        return CBitmap();
    }
    // Size 0 x 0 without LR_DEFAULTSIZE loads the bitmap at its own dimensions; scaling is left to
    // PaintBitmap.
    return CBitmap(static_cast<HBITMAP>(
        LoadImageW(hInstance, MAKEINTRESOURCEW(static_cast<WORD>(number)), IMAGE_BITMAP, 0, 0, 0)));
}

// The bitmap's own size, (0, 0) for none.
lumisect::MarkupSize BitmapSize(const CBitmap& bitmap) {
    BITMAP info{};
    // GetObjectW returns the number of bytes it stored, so any other count means the structure was
    // not filled in.
    if (!bitmap || GetObjectW(bitmap.Get(), sizeof info, &info) != sizeof info) {
        return {};
    }
    return {static_cast<int>(info.bmWidth), static_cast<int>(std::abs(info.bmHeight))};
}

} // namespace

// The device context must outlive the canvas, since the destructor may still select a font into
// it. GetModuleHandleW(nullptr) names the executable that started the process, even when this code
// runs inside a DLL; pass the module explicitly to load from another one.
CGdiMarkupCanvas::CGdiMarkupCanvas(HDC hDC, HIMAGELIST imageList, HINSTANCE resources) noexcept
    : m_hDC(hDC), m_hImageList(imageList),
      m_hResources(resources != nullptr ? resources : GetModuleHandleW(nullptr)) {}

CGdiMarkupCanvas::~CGdiMarkupCanvas() {
    // This has to run before the members are destroyed: m_font would otherwise be deleted while
    // the device context still has it selected.
    RestoreFont();
}

// Makes the new font first, selects it, and only then replaces m_font, so the device context never
// holds a deleted font.
void CGdiMarkupCanvas::UseFont(const lumisect::MarkupFont& font) {
    const LOGFONTW logFont = ToLogFont(font);
    CFont made(logFont);
    if (!made) {
        // The text goes on in the font it has.
        return;
    }
    const HGDIOBJ hPrevious = SelectObject(m_hDC, made.Get());
    // Only the first replacement is remembered. After fonts A and B this is still the font from
    // before A, not A, which is deleted when B is stored.
    if (m_hOriginalFont == nullptr) {
        m_hOriginalFont = hPrevious;
    }
    // The font made for the previous call is no longer selected and can go.
    m_font = std::move(made);
}

// Calling it twice, or without an earlier UseFont, is harmless: the null check skips the
// selection. The original font goes back before m_font is released, and a later UseFont starts
// afresh.
void CGdiMarkupCanvas::RestoreFont() {
    if (m_hOriginalFont != nullptr) {
        SelectObject(m_hDC, m_hOriginalFont);
        m_hOriginalFont = nullptr;
    }
    m_font.Reset();
}

lumisect::MarkupFontMetrics CGdiMarkupCanvas::FontMetrics() {
    TEXTMETRICW metrics{};
    if (!GetTextMetricsW(m_hDC, &metrics)) {
        return {};
    }
    return {static_cast<int>(metrics.tmHeight), static_cast<int>(metrics.tmAveCharWidth)};
}

// The result is for the font selected at the moment, so UseFont has to come before measuring, and
// the same font must be in use when the text is painted.
lumisect::MarkupSize CGdiMarkupCanvas::MeasureText(std::wstring_view text) {
    SIZE size{};
    if (!GetTextExtentPoint32W(m_hDC, text.data(), TextLength(text), &size)) {
        return {};
    }
    return {static_cast<int>(size.cx), static_cast<int>(size.cy)};
}

void CGdiMarkupCanvas::PaintText(int x, int y, std::wstring_view text) {
    TextOutW(m_hDC, x, y, text.data(), TextLength(text));
}

void CGdiMarkupCanvas::SetTextColour(lumisect::MarkupColour colour) {
    SetTextColor(m_hDC, colour);
}

void CGdiMarkupCanvas::SetBackColour(lumisect::MarkupColour colour) {
    SetBkColor(m_hDC, colour);
}

void CGdiMarkupCanvas::SetBackOpaque(bool opaque) {
    SetBkMode(m_hDC, opaque ? OPAQUE : TRANSPARENT);
}

// The rule takes the current text colour, so it follows SetTextColour. LineTo leaves out the end
// point: x1 = 10 and x2 = 20 colour the pixels 10 to 19. The pen is declared before its selection,
// so the selection ends first and the pen is free when it is deleted.
void CGdiMarkupCanvas::PaintRule(int x1, int x2, int y) {
    const CPen pen(PS_SOLID, 1, GetTextColor(m_hDC));
    const CSelectObject selected(m_hDC, pen.Get());
    // The pen position is the device context's too: it is put back.
    POINT previous{};
    MoveToEx(m_hDC, x1, y, &previous);
    LineTo(m_hDC, x2, y);
    MoveToEx(m_hDC, previous.x, previous.y, nullptr);
}

// Gives the space the layout reserves. It must agree with what PaintImage draws for the same
// image, so a change to the size rules belongs in both.
lumisect::MarkupSize CGdiMarkupCanvas::ImageSize(const lumisect::MarkupImage& image) {
    switch (image.source) {
    case lumisect::MarkupImageSource::Icon:
        // The icon is loaded at the requested size and then measured, so the answer is the size of
        // the loaded icon.
        return IconSize(LoadIconResource(m_hResources, image.number, image.cx, image.cy));
    case lumisect::MarkupImageSource::Bitmap: {
        const lumisect::MarkupSize own = BitmapSize(LoadBitmapResource(m_hResources, image.number));
        if (own.cx == 0 || own.cy == 0) {
            return {};
        }
        // Each direction falls back by itself, without keeping the proportions: a 32 x 16 bitmap
        // with cx = 64 and cy = 0 becomes 64 x 16.
        return {image.cx != 0 ? image.cx : own.cx, image.cy != 0 ? image.cy : own.cy};
    }
    case lumisect::MarkupImageSource::ImageList: {
        int cx = 0;
        int cy = 0;
        // The count is raised to at least 0 before the cast, as a negative one would become a huge
        // unsigned limit. The requested cx and cy are ignored here: all pictures of an image list
        // share its size.
        if (m_hImageList == nullptr ||
            image.number >=
                static_cast<unsigned int>(std::max(ImageList_GetImageCount(m_hImageList), 0)) ||
            !ImageList_GetIconSize(m_hImageList, &cx, &cy)) {
            return {};
        }
        return {cx, cy};
    }
    }
    return {};
}

// Only bitmaps use `size`; icons and image list pictures appear at the size they already have.
void CGdiMarkupCanvas::PaintImage(const lumisect::MarkupImage& image, int x, int y,
                                  lumisect::MarkupSize size) {
    switch (image.source) {
    case lumisect::MarkupImageSource::Icon: {
        const CIcon icon = LoadIconResource(m_hResources, image.number, image.cx, image.cy);
        if (icon) {
            // Zero width and height without DI_DEFAULTSIZE draw the icon at its actual size, the
            // one ImageSize measured.
            DrawIconEx(m_hDC, x, y, icon.Get(), 0, 0, 0, nullptr, DI_NORMAL);
        }
        return;
    }
    case lumisect::MarkupImageSource::Bitmap:
        PaintBitmap(image, x, y, size);
        return;
    case lumisect::MarkupImageSource::ImageList:
        if (m_hImageList != nullptr) {
            // The number is capped because one above INT_MAX would turn negative in the cast.
            ImageList_Draw(m_hImageList,
                           static_cast<int>(std::min<unsigned int>(image.number, INT_MAX)), m_hDC,
                           x, y, ILD_TRANSPARENT);
        }
        return;
    }
}

// The bitmap scaled into a copy of the size the layout gave it; the copy is placed opaquely,
// or through an image list that leaves the pixels of the mask colour out.
void CGdiMarkupCanvas::PaintBitmap(const lumisect::MarkupImage& image, int x, int y,
                                   lumisect::MarkupSize size) {
    const CBitmap bitmap = LoadBitmapResource(m_hResources, image.number);
    const lumisect::MarkupSize own = BitmapSize(bitmap);
    if (own.cx == 0 || own.cy == 0 || size.cx <= 0 || size.cy <= 0) {
        return;
    }
    // In the format of the device context, as the picture is to appear there.
    const CBitmap scaled(m_hDC, size.cx, size.cy);
    const CMemoryDC source(m_hDC);
    const CMemoryDC target(m_hDC);
    if (!scaled || source.Get() == nullptr || target.Get() == nullptr) {
        return;
    }
    {
        // The inner block ends both selections before the image list needs the scaled copy; the
        // early return for unmasked bitmaps ends them too.
        const CSelectObject sourceBitmap(source.Get(), bitmap.Get());
        const CSelectObject targetBitmap(target.Get(), scaled.Get());
        // COLORONCOLOR drops or repeats pixels instead of blending them, so no mixed shades arise
        // around the mask colour, which is matched exactly later.
        SetStretchBltMode(target.Get(), COLORONCOLOR);
        StretchBlt(target.Get(), 0, 0, size.cx, size.cy, source.Get(), 0, 0, own.cx, own.cy,
                   SRCCOPY);
        if (!image.masked) {
            BitBlt(m_hDC, x, y, size.cx, size.cy, target.Get(), 0, 0, SRCCOPY);
            return;
        }
    }
    // The image list takes the copy when no device context holds it any more.
    const CImageList list(size.cx, size.cy, ILC_COLOR32 | ILC_MASK, 1, 0);
    // ImageList_AddMasked returns -1 on failure. The list is new, so the picture added is number
    // 0, the one drawn below.
    if (!list || ImageList_AddMasked(list.Get(), scaled.Get(), image.maskColour) < 0) {
        return;
    }
    ImageList_Draw(list.Get(), 0, m_hDC, x, y, ILD_TRANSPARENT);
}

// The canvas lives only for this call, and its destructor puts the original font back on return,
// even if the layout throws. No module is passed, so resources come from the program's own.
SIZE RenderMarkupOnDC(HDC hDC, const RECT& rect, std::wstring_view text, bool measure,
                      const LOGFONTW& baseFont, const lumisect::MarkupColourTable& colours,
                      std::vector<unsigned int>& lineWidths, std::vector<unsigned int>& lineHeights,
                      HIMAGELIST imageList, const std::vector<lumisect::NamedImage>& namedImages) {
    CGdiMarkupCanvas canvas(hDC, imageList);
    const lumisect::MarkupFont font = ToMarkupFont(baseFont);
    const lumisect::MarkupContext context{font, colours, lineWidths, lineHeights, namedImages};
    const lumisect::MarkupSize size =
        lumisect::RenderMarkup(canvas, context, ToRectEdges(rect), text, measure);
    return SIZE{size.cx, size.cy};
}
