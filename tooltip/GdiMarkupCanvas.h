// The mark-up layout of tooltip/Markup.h drawn with GDI into a device context.
//
// The tooltip window's RenderMarkup is one call:
//
//     SIZE CRichToolTip::RenderMarkup(HDC dc, const RECT& rect, const std::wstring& text,
//                                     bool measure) {
//         return RenderMarkupOnDC(dc, rect, text, measure, m_logFont, m_colors, m_lineWidths,
//                                 m_lineHeights, m_imageList, m_namedImages);
//     }
//
// with m_colors a lumisect::MarkupColourTable filled by DefaultMarkupColoursFromSystem(),
// m_lineWidths and m_lineHeights std::vector<unsigned int>, m_imageList an HIMAGELIST (or
// nullptr for none) and m_namedImages a std::vector<lumisect::NamedImage>. Icons and bitmaps
// are the resources of the program's own module.
#pragma once

#include "framework/Gdi.h"
#include "tooltip/Markup.h"

#include <windows.h>

#include <commctrl.h>

#include <string_view>
#include <vector>

// The colour table a tooltip starts with, slots 17 to 20, 24 and 25 from the system colours
// of tooltip text, tooltip background and button shadows.
lumisect::MarkupColourTable DefaultMarkupColoursFromSystem();

lumisect::MarkupFont ToMarkupFont(const LOGFONTW& font);
LOGFONTW ToLogFont(const lumisect::MarkupFont& font);

// A MarkupCanvas over a device context. Fonts are made with CreateFontIndirect and released
// when the next one is selected or the font is restored; the destructor restores the font
// the device context had if RestoreFont was not called. Colours and the background mode are
// set on the device context and stay there.
class CGdiMarkupCanvas : public lumisect::MarkupCanvas {
public:
    // imageList: the source of ilst pictures, nullptr for none. resources: the module whose
    // icon and bitmap resources icon, bmp and img load; nullptr is the program's own.
    explicit CGdiMarkupCanvas(HDC hDC, HIMAGELIST imageList = nullptr,
                              HINSTANCE resources = nullptr) noexcept;
    ~CGdiMarkupCanvas() override;
    CGdiMarkupCanvas(const CGdiMarkupCanvas&) = delete;
    CGdiMarkupCanvas& operator=(const CGdiMarkupCanvas&) = delete;

    void UseFont(const lumisect::MarkupFont& font) override;
    void RestoreFont() override;
    lumisect::MarkupFontMetrics FontMetrics() override;

    lumisect::MarkupSize MeasureText(std::wstring_view text) override;
    void PaintText(int x, int y, std::wstring_view text) override;

    void SetTextColour(lumisect::MarkupColour colour) override;
    void SetBackColour(lumisect::MarkupColour colour) override;
    void SetBackOpaque(bool opaque) override;

    void PaintRule(int x1, int x2, int y) override;

    lumisect::MarkupSize ImageSize(const lumisect::MarkupImage& image) override;
    void PaintImage(const lumisect::MarkupImage& image, int x, int y,
                    lumisect::MarkupSize size) override;

private:
    void PaintBitmap(const lumisect::MarkupImage& image, int x, int y, lumisect::MarkupSize size);

    HDC m_hDC;
    HIMAGELIST m_hImageList;
    HINSTANCE m_hResources;
    CFont m_font;
    // The font selected before the first UseFont; nullptr while none was replaced.
    HGDIOBJ m_hOriginalFont = nullptr;
};

// One layout over a device context with the tooltip's members; see the top of this file.
SIZE RenderMarkupOnDC(HDC hDC, const RECT& rect, std::wstring_view text, bool measure,
                      const LOGFONTW& baseFont, const lumisect::MarkupColourTable& colours,
                      std::vector<unsigned int>& lineWidths, std::vector<unsigned int>& lineHeights,
                      HIMAGELIST imageList, const std::vector<lumisect::NamedImage>& namedImages);
