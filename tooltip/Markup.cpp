#include "tooltip/Markup.h"

#include <algorithm>
#include <climits>
#include <cwctype>

namespace lumisect {

MarkupColourTable DefaultMarkupColours(MarkupColour tipText, MarkupColour tipBackground,
                                       MarkupColour buttonShadow) {
    return MarkupColourTable{
        // 0 to 7: black, navy, green, teal, maroon, purple, olive, grey
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
        // 8 to 15: blue, lime, aqua, red, magenta, yellow, silver, white
        0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xC0C0C0, 0xFFFFFF,
        // 16 has no colour of its own; 17 is the text, 18 to 20 the three backgrounds
        0x000000, tipText, tipBackground, tipBackground, tipBackground,
        // 21 to 23: blue, purple, red; 24 the shadow, 25 the border
        0xEE0000, 0x8B1A55, 0x0000FF, buttonShadow, tipText};
}

namespace {

// Positions are kept in 64 bits and held inside the range of int, so that no value a tag
// can carry overflows them and every position fits the canvas.
using Coord = std::int64_t;
constexpr Coord kCoordMax = INT_MAX;
constexpr Coord kCoordMin = INT_MIN;

Coord HoldInRange(Coord value) {
    return std::clamp(value, kCoordMin, kCoordMax);
}

// base + step * count for step and count of 0 or more, held in range.
Coord AddSteps(Coord base, Coord step, Coord count) {
    if (step <= 0 || count <= 0) {
        return base;
    }
    if (count > (kCoordMax - kCoordMin) / step) {
        return kCoordMax;
    }
    return HoldInRange(base + step * count);
}

// MulDiv(value, numerator, 100): rounded half away from zero. |value| is below 2^32 (the
// width of a rectangle of ints at the most) and numerator within int, so the product fits.
Coord Percent(Coord value, Coord numerator) {
    const Coord product = value * numerator;
    const Coord rounded = product >= 0 ? (product + 50) / 100 : (product - 50) / 100;
    return HoldInRange(rounded);
}

unsigned int ToTableEntry(Coord value) {
    return static_cast<unsigned int>(std::clamp<Coord>(value, 0, UINT_MAX));
}

int ToInt(Coord value) {
    return static_cast<int>(HoldInRange(value));
}

// Characters of the text one by one with the carriage returns left out.
class Cursor {
public:
    static constexpr std::int32_t kEnd = -1;

    explicit Cursor(std::wstring_view text) : m_text(text) {}

    std::int32_t Peek() {
        m_pos = SkipReturns(m_pos);
        return m_pos < m_text.size() ? static_cast<std::int32_t>(m_text[m_pos]) : kEnd;
    }
    // The character after the one Peek gives.
    std::int32_t PeekSecond() {
        const std::size_t second = SkipReturns(SkipReturns(m_pos) + 1);
        return second < m_text.size() ? static_cast<std::int32_t>(m_text[second]) : kEnd;
    }
    void Advance() { m_pos = SkipReturns(m_pos) + 1; }
    void SkipSpaces() {
        while (Peek() == L' ') {
            Advance();
        }
    }

private:
    std::size_t SkipReturns(std::size_t pos) const {
        while (pos < m_text.size() && m_text[pos] == L'\r') {
            ++pos;
        }
        return pos;
    }

    std::wstring_view m_text;
    std::size_t m_pos = 0;
};

bool IsDigitIn(std::int32_t c, int base) {
    if (c >= L'0' && c <= L'9') {
        return c - L'0' < base;
    }
    if (base == 16) {
        return (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
    }
    return false;
}

std::uint32_t DigitValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') {
        return static_cast<std::uint32_t>(c - L'0');
    }
    if (c >= L'a' && c <= L'f') {
        return static_cast<std::uint32_t>(c - L'a' + 10);
    }
    return static_cast<std::uint32_t>(c - L'A' + 10);
}

// An unsigned number as strtoul reads it with base 0, from the first character on: decimal,
// hexadecimal after "0x", octal after a leading 0, up to the first character that cannot
// continue it; no leading digit reads 0, and a number too large for 32 bits reads the
// largest one.
std::uint32_t ReadNumber(std::wstring_view value) {
    if (value.empty() || !IsDigitIn(value[0], 10)) {
        return 0;
    }
    int base = 10;
    std::size_t pos = 0;
    if (value[0] == L'0') {
        if (value.size() > 2 && (value[1] == L'x' || value[1] == L'X') && IsDigitIn(value[2], 16)) {
            base = 16;
            pos = 2;
        } else {
            base = 8;
        }
    }
    std::uint64_t number = 0;
    for (; pos < value.size() && IsDigitIn(value[pos], base); ++pos) {
        number = number * static_cast<std::uint64_t>(base) + DigitValue(value[pos]);
        if (number > UINT32_MAX) {
            return UINT32_MAX;
        }
    }
    return static_cast<std::uint32_t>(number);
}

wchar_t AsciiLower(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool SameNameIgnoringCase(std::wstring_view a, std::wstring_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
        return std::towlower(static_cast<std::wint_t>(x)) ==
               std::towlower(static_cast<std::wint_t>(y));
    });
}

// One tag as the scanner read it. The name is lower-cased (ASCII), without its "/".
struct Tag {
    std::wstring name;
    bool closing = false;
    bool hasValue = false;
    std::wstring value;
    // Attributes of img, icon and bmp.
    std::uint32_t cx = 0;
    std::uint32_t cy = 0;
    bool hasMask = false;
    std::uint32_t mask = 0xFF00FF;

    std::uint32_t Number(std::uint32_t fallback) const {
        return hasValue ? ReadNumber(value) : fallback;
    }
};

// A name of a tag or an attribute: up to a space, "=", ">" or the end.
void ReadName(Cursor& cursor, std::wstring& name) {
    name.clear();
    for (std::int32_t c = cursor.Peek(); c != Cursor::kEnd && c != L' ' && c != L'=' && c != L'>';
         c = cursor.Peek()) {
        name += AsciiLower(static_cast<wchar_t>(c));
        cursor.Advance();
    }
}

// After a name: optional spaces, and "=" with a value up to a space, ">" or the end. Tabs,
// newlines and further "=" inside the value are dropped. Returns whether there was a "=".
bool ReadValue(Cursor& cursor, std::wstring& value) {
    value.clear();
    cursor.SkipSpaces();
    if (cursor.Peek() != L'=') {
        return false;
    }
    cursor.Advance();
    cursor.SkipSpaces();
    for (std::int32_t c = cursor.Peek(); c != Cursor::kEnd && c != L' ' && c != L'>';
         c = cursor.Peek()) {
        if (c != L'\t' && c != L'\n' && c != L'=') {
            value += static_cast<wchar_t>(c);
        }
        cursor.Advance();
    }
    return true;
}

// The attributes of a picture tag, at most `limit` of them. An attribute the tag does not
// know is passed over; when it has a value, the attributes end there.
void ReadAttributes(Cursor& cursor, Tag& tag, int limit, bool takesMask, std::wstring& name,
                    std::wstring& value) {
    for (int examined = 0; examined < limit; ++examined) {
        cursor.SkipSpaces();
        const std::int32_t c = cursor.Peek();
        if (c == Cursor::kEnd || c == L'>') {
            return;
        }
        ReadName(cursor, name);
        const bool hasValue = ReadValue(cursor, value);
        if (name == L"cx") {
            tag.cx = hasValue ? ReadNumber(value) : 0;
        } else if (name == L"cy") {
            tag.cy = hasValue ? ReadNumber(value) : 0;
        } else if (takesMask && name == L"mask") {
            tag.hasMask = true;
            if (hasValue) {
                tag.mask = ReadNumber(value);
            }
        } else if (hasValue) {
            return;
        }
    }
}

// The rest of a tag up to and including its ">". A tab or newline before it ends the tag
// and is used up with it, as the end of the text ends it.
void SkipToTagEnd(Cursor& cursor) {
    for (std::int32_t c = cursor.Peek(); c != Cursor::kEnd; c = cursor.Peek()) {
        cursor.Advance();
        if (c == L'>' || c == L'\t' || c == L'\n') {
            return;
        }
    }
}

// A tag from its "<" on.
void ReadTag(Cursor& cursor, Tag& tag, std::wstring& scratchName, std::wstring& scratchValue) {
    cursor.Advance();
    cursor.SkipSpaces();
    ReadName(cursor, tag.name);
    tag.closing = !tag.name.empty() && tag.name.front() == L'/';
    if (tag.closing) {
        tag.name.erase(0, 1);
    }
    tag.hasValue = ReadValue(cursor, tag.value);
    tag.cx = 0;
    tag.cy = 0;
    tag.hasMask = false;
    tag.mask = 0xFF00FF;
    if (tag.name == L"img" || tag.name == L"icon") {
        ReadAttributes(cursor, tag, 2, false, scratchName, scratchValue);
    } else if (tag.name == L"bmp") {
        ReadAttributes(cursor, tag, 3, true, scratchName, scratchValue);
    }
    SkipToTagEnd(cursor);
}

enum class Align { Left, Centre, Right };

class Layout {
public:
    Layout(MarkupCanvas& canvas, const MarkupContext& context, const RectEdges& rect, bool measure)
        : m_canvas(canvas), m_context(context), m_rect(rect), m_bMeasure(measure),
          m_font(context.baseFont) {}

    MarkupSize Run(std::wstring_view text) {
        if (m_bMeasure) {
            m_context.lineWidths.clear();
            m_context.lineHeights.clear();
        }
        if (text.empty()) {
            return {};
        }
        Restyle();
        const MarkupFontMetrics metrics = m_canvas.FontMetrics();
        m_baseHeight = std::max(metrics.height, 0);
        m_tabWidth = Coord{4} * std::max(metrics.averageCharWidth, 0);
        m_x = m_rect.left;
        m_y = m_rect.top;
        m_lineHeight = m_baseHeight;
        m_percents.assign(1, 0);

        Cursor cursor(text);
        while (true) {
            ReadRun(cursor);
            if (!m_run.empty()) {
                PlaceRun();
                continue;
            }
            const std::int32_t c = cursor.Peek();
            if (c == Cursor::kEnd) {
                break;
            }
            if (c == L'\t') {
                cursor.Advance();
                Tab(1);
            } else if (c == L'\n') {
                cursor.Advance();
                Break(1);
            } else {
                ReadTag(cursor, m_tag, m_scratchName, m_scratchValue);
                Apply(m_tag);
            }
        }
        Break(1);

        m_canvas.RestoreFont();
        if (!m_bMeasure) {
            return {0, ToInt(m_y - m_rect.top)};
        }
        std::vector<unsigned int>& widths = m_context.lineWidths;
        for (std::size_t i = 0; i < widths.size() && i < m_percents.size(); ++i) {
            if (m_percents[i] != 0) {
                widths[i] = ToTableEntry(Coord{widths[i]} + Percent(m_percents[i], m_widest));
            }
        }
        return {ToInt(m_widest), ToInt(m_y - m_rect.top)};
    }

private:
    // Characters up to the next tag, tab, newline or the end; "<<" is one "<", and a "<"
    // that ends the text is itself.
    void ReadRun(Cursor& cursor) {
        m_run.clear();
        for (std::int32_t c = cursor.Peek(); c != Cursor::kEnd && c != L'\t' && c != L'\n';
             c = cursor.Peek()) {
            if (c == L'<') {
                const std::int32_t next = cursor.PeekSecond();
                if (next != L'<' && next != Cursor::kEnd) {
                    return;
                }
                cursor.Advance();
                if (next == L'<') {
                    cursor.Advance();
                }
            } else {
                cursor.Advance();
            }
            m_run += static_cast<wchar_t>(c);
        }
    }

    Coord LineHeight() const {
        if (m_line < m_context.lineHeights.size()) {
            return m_context.lineHeights[m_line];
        }
        return m_baseHeight;
    }

    // At the first run or picture of a line: where the alignment puts the line. A line
    // recorded wider than the rectangle starts at its left edge.
    void StartLine() {
        if (!m_bLineStart) {
            return;
        }
        m_bLineStart = false;
        if (m_bMeasure || m_align == Align::Left || m_line >= m_context.lineWidths.size()) {
            return;
        }
        const Coord width = m_context.lineWidths[m_line];
        const Coord x = m_align == Align::Centre
                            ? m_rect.left + (m_rect.right - width - m_rect.left) / 2
                            : m_rect.right - width;
        m_x = HoldInRange(std::max<Coord>(x, m_rect.left));
    }

    void PlaceRun() {
        StartLine();
        const MarkupSize size = m_canvas.MeasureText(m_run);
        if (m_bMeasure) {
            m_lineHeight = std::max<Coord>(m_lineHeight, size.cy);
        } else {
            m_canvas.PaintText(ToInt(m_x), ToInt(m_y + LineHeight() - m_baseHeight), m_run);
        }
        m_x = HoldInRange(m_x + std::max(size.cx, 0));
    }

    void Break(Coord count) {
        if (m_bMeasure) {
            const Coord width = m_x - m_rect.left;
            m_widest = std::max(m_widest, width);
            m_context.lineWidths.push_back(ToTableEntry(width));
            m_context.lineHeights.push_back(ToTableEntry(m_lineHeight));
        }
        m_y = AddSteps(m_y, LineHeight(), count);
        ++m_line;
        m_percents.push_back(0);
        m_x = m_rect.left;
        m_bLineStart = true;
        m_lineHeight = m_baseHeight;
    }

    // Tab stops every four average characters from the left edge: the first of n goes to
    // the next stop, the others a whole tab width further each.
    void Tab(Coord count) {
        if (m_tabWidth <= 0) {
            return;
        }
        Coord remainder = (m_x - m_rect.left) % m_tabWidth;
        if (remainder < 0) {
            remainder += m_tabWidth;
        }
        if (remainder != 0) {
            m_x = HoldInRange(m_x + m_tabWidth - remainder);
            --count;
        }
        m_x = AddSteps(m_x, m_tabWidth, count);
    }

    void Rule(Coord width) {
        if (!m_bMeasure) {
            const Coord middle = m_y + LineHeight() / 2;
            m_canvas.PaintRule(ToInt(m_x), ToInt(m_x + width), ToInt(middle));
        }
        m_x = HoldInRange(m_x + width);
    }

    void HorizontalRule(const Tag& tag) {
        const Coord n = std::min<Coord>(tag.Number(100), kCoordMax);
        if (!tag.hasValue || tag.value.empty() || tag.value.back() != L'%') {
            Rule(n);
        } else if (m_bMeasure) {
            m_percents[m_line] = std::min(m_percents[m_line] + n, kCoordMax);
        } else {
            Rule(Percent(Coord{m_rect.right} - m_rect.left, n));
        }
    }

    void Restyle() {
        if (m_bFontMade && m_font == m_madeFont) {
            return;
        }
        m_canvas.UseFont(m_font);
        m_madeFont = m_font;
        m_bFontMade = true;
    }

    void SetFlag(std::uint8_t& flag, bool on) {
        flag = on ? 1 : 0;
        Restyle();
    }

    // The picture a tag names, or false for one that takes no space.
    bool ResolveImage(const Tag& tag, MarkupImage& image) const {
        image = MarkupImage{};
        image.cx = static_cast<int>(std::min<std::uint32_t>(tag.cx, INT_MAX));
        image.cy = static_cast<int>(std::min<std::uint32_t>(tag.cy, INT_MAX));
        if (tag.name == L"ilst") {
            image.source = MarkupImageSource::ImageList;
            image.number = tag.Number(0);
            image.cx = 0;
            image.cy = 0;
            return true;
        }
        if (tag.name == L"icon" || tag.name == L"bmp") {
            image.source =
                tag.name == L"icon" ? MarkupImageSource::Icon : MarkupImageSource::Bitmap;
            image.number = tag.Number(0);
            image.masked = tag.name == L"bmp" && tag.hasMask;
            image.maskColour = image.masked ? tag.mask : 0;
            return image.number != 0;
        }
        // img
        if (!tag.hasValue || tag.value.empty()) {
            return false;
        }
        const auto& named = m_context.namedImages;
        const auto found = std::find_if(named.begin(), named.end(), [&](const NamedImage& n) {
            return SameNameIgnoringCase(n.name, tag.value);
        });
        if (found == named.end() || found->resourceId == 0 || found->kind > 2) {
            return false;
        }
        image.number = found->resourceId;
        image.source = found->kind == 0 ? MarkupImageSource::Icon : MarkupImageSource::Bitmap;
        image.masked = found->kind == 2;
        image.maskColour = image.masked ? found->maskColor : 0;
        return true;
    }

    void PlaceImage(const Tag& tag) {
        StartLine();
        MarkupImage image;
        if (!ResolveImage(tag, image)) {
            return;
        }
        const MarkupSize size = m_canvas.ImageSize(image);
        if (size.cx <= 0 || size.cy <= 0) {
            return;
        }
        if (m_bMeasure) {
            m_lineHeight = std::max<Coord>(m_lineHeight, size.cy);
        } else {
            // Image-list pictures hang from the top of the line, the others stand on its
            // bottom as the text does.
            const Coord top =
                image.source == MarkupImageSource::ImageList ? m_y : m_y + LineHeight() - size.cy;
            m_canvas.PaintImage(image, ToInt(m_x), ToInt(top), size);
        }
        m_x = HoldInRange(m_x + size.cx);
    }

    void Apply(const Tag& tag) {
        const std::wstring& name = tag.name;
        const MarkupColourTable& colours = m_context.colours;
        if (name == L"b") {
            const Coord bold = std::min<Coord>(Coord{2} * m_context.baseFont.weight, 900);
            m_font.weight = tag.closing ? m_context.baseFont.weight
                                        : static_cast<std::int32_t>(std::max(bold, kCoordMin));
            Restyle();
        } else if (name == L"i") {
            SetFlag(m_font.italic, !tag.closing);
        } else if (name == L"u") {
            SetFlag(m_font.underline, !tag.closing);
        } else if (name == L"s") {
            SetFlag(m_font.strikeOut, !tag.closing);
        } else if (name == L"br") {
            Break(std::max<Coord>(tag.Number(1), 1));
        } else if (name == L"t") {
            Tab(std::max<Coord>(tag.Number(1), 1));
        } else if (name == L"ct") {
            m_canvas.SetTextColour(tag.Number(colours[kTextColourSlot]));
        } else if (name == L"cti") {
            const std::uint32_t slot = tag.Number(kTextColourSlot);
            if (slot < kMarkupColourCount) {
                m_canvas.SetTextColour(colours[slot]);
            }
        } else if (name == L"cb") {
            m_canvas.SetBackColour(tag.Number(colours[kBackColourSlot]));
            m_canvas.SetBackOpaque(!tag.closing);
        } else if (name == L"cbi") {
            const std::uint32_t slot = tag.Number(kBackColourSlot);
            if (slot < kMarkupColourCount) {
                m_canvas.SetBackColour(colours[slot]);
                m_canvas.SetBackOpaque(!tag.closing);
            }
        } else if (name == L"al" || name == L"al_l") {
            m_align = Align::Left;
        } else if (name == L"al_c" || name == L"al_r") {
            // The measure pass records every line from the left edge.
            if (!m_bMeasure) {
                m_align = name == L"al_c" ? Align::Centre : Align::Right;
            }
        } else if (name == L"hr") {
            HorizontalRule(tag);
        } else if (name == L"img" || name == L"ilst" || name == L"icon" || name == L"bmp") {
            PlaceImage(tag);
        }
    }

    MarkupCanvas& m_canvas;
    const MarkupContext& m_context;
    const RectEdges m_rect;
    const bool m_bMeasure;

    MarkupFont m_font;
    // The font the canvas holds, to make a new one only when a tag changes the style.
    MarkupFont m_madeFont;
    bool m_bFontMade = false;
    Coord m_baseHeight = 0;
    Coord m_tabWidth = 0;

    Coord m_x = 0;
    Coord m_y = 0;
    std::size_t m_line = 0;
    Align m_align = Align::Left;
    bool m_bLineStart = true;
    Coord m_lineHeight = 0;
    Coord m_widest = 0;
    // Percent rules of each line, from the measure pass: the sum of their percentages.
    std::vector<Coord> m_percents;

    // Buffers reused for every run and tag.
    std::wstring m_run;
    Tag m_tag;
    std::wstring m_scratchName;
    std::wstring m_scratchValue;
};

} // namespace

MarkupSize RenderMarkup(MarkupCanvas& canvas, const MarkupContext& context, const RectEdges& rect,
                        std::wstring_view text, bool measure) {
    Layout layout(canvas, context, rect, measure);
    return layout.Run(text);
}

} // namespace lumisect
