// Printing without paper: an enhanced-metafile device context stands in for the printer and
// its records are read back (pens, brushes, fonts, rectangles, lines, texts and their
// colours), a marker comment at every page start splits them into pages, and the page and
// document calls are counted and made to fail on demand. Then the result dialog's print
// buttons, on that stand-in and on the real default printer of a prefix that reaches no
// cupsd (ctest gives this program a CUPS server that is not there).
#include "MainDlgHarness.h"

#include "app/ProcessData.h"
#include "framework/Printer.h"
#include "framework/Text.h"
#include "native/CalculationFixture.h"
#include "native/HandJobs.h"
#include "res/resource.h"
#include "result/PrintLayout.h"
#include "result/Printing.h"
#include "result/ResultDlg.h"

#include <algorithm>
#include <cderr.h>

#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using lumisect::RectEdges;
using lumisect_test::g_boxes;

// ---------------------------------------------------------------------------------------
// The stand-in printer

constexpr char kPageMark[] = "lumisect page";

// What the job asked of the device, in order, and which call is to fail.
struct DeviceLog {
    std::vector<std::string> calls;
    std::wstring documentName;
    DWORD dwDocumentType = 0;
    bool bOutputOrDatatype = false;
    std::string failing; // "StartDoc", "StartPage", "EndPage" or "EndDoc"
    int nFailingAt = 0;  // the failing call's 1-based count among its kind
};

class CMetafilePrinter : public CPrintDevice {
public:
    CMetafilePrinter(SIZE page, std::shared_ptr<DeviceLog> pLog)
        : m_page(page), m_pLog(std::move(pLog)),
          m_hDC(CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr)) {}
    ~CMetafilePrinter() override { DeleteEnhMetaFile(Close()); }

    HDC GetDC() const noexcept override { return m_hDC; }
    SIZE GetPageSize() const noexcept override { return m_page; }
    int StartDoc(const DOCINFOW& info) noexcept override {
        m_pLog->documentName = info.lpszDocName != nullptr ? info.lpszDocName : L"";
        m_pLog->dwDocumentType = info.fwType;
        m_pLog->bOutputOrDatatype = info.lpszOutput != nullptr || info.lpszDatatype != nullptr;
        return Call("StartDoc", 7);
    }
    int StartPage() noexcept override {
        const int nResult = Call("StartPage", 1);
        if (nResult > 0) {
            GdiComment(m_hDC, sizeof(kPageMark), reinterpret_cast<const BYTE*>(kPageMark));
        }
        return nResult;
    }
    int EndPage() noexcept override { return Call("EndPage", 1); }
    int EndDoc() noexcept override { return Call("EndDoc", 1); }
    int AbortDoc() noexcept override { return Call("AbortDoc", 1); }

    // Ends the recording; the metafile's records from then on.
    HENHMETAFILE Close() {
        if (m_hDC != nullptr) {
            m_hMetafile = CloseEnhMetaFile(m_hDC);
            m_hDC = nullptr;
        }
        return std::exchange(m_hMetafile, nullptr);
    }

private:
    int Call(const char* pszName, int nSuccess) {
        m_pLog->calls.emplace_back(pszName);
        int& nCount = m_counts[pszName];
        ++nCount;
        return m_pLog->failing == pszName && nCount == m_pLog->nFailingAt ? SP_ERROR : nSuccess;
    }

    SIZE m_page;
    std::shared_ptr<DeviceLog> m_pLog;
    HDC m_hDC;
    HENHMETAFILE m_hMetafile = nullptr;
    std::map<std::string, int> m_counts;
};

// ---------------------------------------------------------------------------------------
// The records, as the tests look at them

struct FontRecord {
    int nHeight = 0;
    int nWeight = 0;
    std::wstring face;
};

struct TextRecord {
    std::wstring text;
    POINT origin{};
    RECT clip{};
    bool bClipped = false;
    COLORREF colour = 0;
    FontRecord font; // the font selected when it was drawn
};

struct PageRecords {
    std::vector<RECT> rectangles; // as recorded: right and bottom inclusive
    std::vector<std::pair<POINT, POINT>> lines;
    std::vector<LOGPEN> linePens; // the pen of each line
    std::vector<TextRecord> texts;
};

struct Recording {
    std::vector<PageRecords> pages; // records before the first page mark are dropped
    std::vector<LOGPEN> pens;
    std::vector<LOGBRUSH> brushes;
    std::vector<FontRecord> fonts;
    std::vector<int> bkModes;
    int nCreated = 0;
    int nDeleted = 0;
    int nDeletedWhileSelected = 0;
};

struct Reader {
    Recording recording;
    std::map<DWORD, FontRecord> fontsByIndex;
    std::map<DWORD, LOGPEN> pensByIndex;
    LOGPEN pen{};
    std::map<DWORD, int> kindByIndex; // OBJ_PEN, OBJ_BRUSH, OBJ_FONT
    std::map<int, DWORD> selected;    // kind -> handle index selected now
    COLORREF textColour = 0;
    FontRecord font;
    POINT position{};
    bool bInPage = false;

    void Created(DWORD index, int nKind) {
        ++recording.nCreated;
        kindByIndex[index] = nKind;
    }
    PageRecords* Page() { return bInPage ? &recording.pages.back() : nullptr; }
};

int CALLBACK ReadRecord(HDC, HANDLETABLE*, const ENHMETARECORD* pRecord, int, LPARAM lParam) {
    Reader& reader = *reinterpret_cast<Reader*>(lParam);
    switch (pRecord->iType) {
    case EMR_GDICOMMENT: {
        const auto* pComment = reinterpret_cast<const EMRGDICOMMENT*>(pRecord);
        if (pComment->cbData == sizeof(kPageMark) &&
            std::memcmp(pComment->Data, kPageMark, sizeof(kPageMark)) == 0) {
            reader.recording.pages.emplace_back();
            reader.bInPage = true;
        }
        break;
    }
    case EMR_CREATEPEN: {
        const auto* pPen = reinterpret_cast<const EMRCREATEPEN*>(pRecord);
        reader.recording.pens.push_back(pPen->lopn);
        reader.pensByIndex[pPen->ihPen] = pPen->lopn;
        reader.Created(pPen->ihPen, OBJ_PEN);
        break;
    }
    case EMR_EXTCREATEPEN: {
        const auto* pPen = reinterpret_cast<const EMREXTCREATEPEN*>(pRecord);
        const LOGPEN pen{pPen->elp.elpPenStyle & PS_STYLE_MASK,
                         POINT{static_cast<LONG>(pPen->elp.elpWidth), 0}, pPen->elp.elpColor};
        reader.recording.pens.push_back(pen);
        reader.pensByIndex[pPen->ihPen] = pen;
        reader.Created(pPen->ihPen, OBJ_PEN);
        break;
    }
    case EMR_CREATEBRUSHINDIRECT: {
        const auto* pBrush = reinterpret_cast<const EMRCREATEBRUSHINDIRECT*>(pRecord);
        reader.recording.brushes.push_back(
            LOGBRUSH{pBrush->lb.lbStyle, pBrush->lb.lbColor, pBrush->lb.lbHatch});
        reader.Created(pBrush->ihBrush, OBJ_BRUSH);
        break;
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
        const auto* pFont = reinterpret_cast<const EMREXTCREATEFONTINDIRECTW*>(pRecord);
        const LOGFONTW& logFont = pFont->elfw.elfLogFont;
        FontRecord font{static_cast<int>(logFont.lfHeight), static_cast<int>(logFont.lfWeight),
                        logFont.lfFaceName};
        reader.recording.fonts.push_back(font);
        reader.fontsByIndex[pFont->ihFont] = font;
        reader.Created(pFont->ihFont, OBJ_FONT);
        break;
    }
    case EMR_SELECTOBJECT: {
        const DWORD index = reinterpret_cast<const EMRSELECTOBJECT*>(pRecord)->ihObject;
        int nKind = 0;
        if ((index & 0x80000000u) != 0) {
            const DWORD stock = index & 0x7FFFFFFFu;
            nKind = stock <= NULL_BRUSH || stock == DC_BRUSH ? OBJ_BRUSH
                    : stock <= NULL_PEN || stock == DC_PEN   ? OBJ_PEN
                                                             : OBJ_FONT;
        } else if (reader.kindByIndex.contains(index)) {
            nKind = reader.kindByIndex[index];
        }
        reader.selected[nKind] = index;
        if (nKind == OBJ_PEN) {
            reader.pen = reader.pensByIndex.contains(index) ? reader.pensByIndex[index] : LOGPEN{};
        }
        if (nKind == OBJ_FONT) {
            reader.font =
                reader.fontsByIndex.contains(index) ? reader.fontsByIndex[index] : FontRecord{};
        }
        break;
    }
    case EMR_DELETEOBJECT: {
        const DWORD index = reinterpret_cast<const EMRDELETEOBJECT*>(pRecord)->ihObject;
        ++reader.recording.nDeleted;
        if (reader.kindByIndex.contains(index) &&
            reader.selected[reader.kindByIndex[index]] == index) {
            ++reader.recording.nDeletedWhileSelected;
        }
        reader.kindByIndex.erase(index);
        break;
    }
    case EMR_SETBKMODE:
        reader.recording.bkModes.push_back(
            static_cast<int>(reinterpret_cast<const EMRSETBKMODE*>(pRecord)->iMode));
        break;
    case EMR_SETTEXTCOLOR:
        reader.textColour = reinterpret_cast<const EMRSETTEXTCOLOR*>(pRecord)->crColor;
        break;
    case EMR_RECTANGLE:
        if (PageRecords* pPage = reader.Page()) {
            const RECTL& box = reinterpret_cast<const EMRRECTANGLE*>(pRecord)->rclBox;
            pPage->rectangles.push_back(RECT{box.left, box.top, box.right, box.bottom});
        }
        break;
    case EMR_MOVETOEX: {
        const POINTL& point = reinterpret_cast<const EMRMOVETOEX*>(pRecord)->ptl;
        reader.position = POINT{point.x, point.y};
        break;
    }
    case EMR_LINETO:
        if (PageRecords* pPage = reader.Page()) {
            const POINTL& point = reinterpret_cast<const EMRLINETO*>(pRecord)->ptl;
            pPage->lines.emplace_back(reader.position, POINT{point.x, point.y});
            pPage->linePens.push_back(reader.pen);
            reader.position = POINT{point.x, point.y};
        }
        break;
    case EMR_EXTTEXTOUTW:
        if (PageRecords* pPage = reader.Page()) {
            const auto* pText = reinterpret_cast<const EMREXTTEXTOUTW*>(pRecord);
            const EMRTEXT& emrText = pText->emrtext;
            TextRecord text;
            const auto* pChars = reinterpret_cast<const wchar_t*>(
                reinterpret_cast<const BYTE*>(pRecord) + emrText.offString);
            text.text.assign(pChars, emrText.nChars);
            text.origin = POINT{emrText.ptlReference.x, emrText.ptlReference.y};
            text.clip =
                RECT{emrText.rcl.left, emrText.rcl.top, emrText.rcl.right, emrText.rcl.bottom};
            text.bClipped = (emrText.fOptions & ETO_CLIPPED) != 0;
            text.colour = reader.textColour;
            text.font = reader.font;
            pPage->texts.push_back(text);
        }
        break;
    default:
        break;
    }
    return 1;
}

Recording Read(CMetafilePrinter& printer) {
    const HENHMETAFILE hMetafile = printer.Close();
    Reader reader;
    EXPECT_NE(hMetafile, nullptr);
    if (hMetafile != nullptr) {
        EnumEnhMetaFile(nullptr, hMetafile, ReadRecord, &reader, nullptr);
        DeleteEnhMetaFile(hMetafile);
    }
    return reader.recording;
}

// The job's tools are gone and were deselected first.
void ExpectEverythingReleased(const Recording& recording) {
    EXPECT_GT(recording.nCreated, 0);
    EXPECT_EQ(recording.nDeleted, recording.nCreated) << "a pen, brush or font left behind";
    EXPECT_EQ(recording.nDeletedWhileSelected, 0) << "an object deleted while selected";
}

RECT Recorded(const RectEdges& rect) {
    // A metafile keeps Rectangle's box with the right and bottom edges inclusive.
    return RECT{rect.left, rect.top, rect.right - 1, rect.bottom - 1};
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Describe(const RECT& rect) {
    return "{" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " +
           std::to_string(rect.right) + ", " + std::to_string(rect.bottom) + "}";
}

bool StartsWith(const std::wstring& text, const std::wstring& start) {
    return text.compare(0, start.size(), start) == 0;
}

// The texts from nFirstText and the lines from nFirstLine of a pane page, but for the cut
// lines and their numbers in the cut colour, are pane nPane's figures and cut table: its
// figures line and the table's five headings among them, and all of it, rules too, below or
// right of the drawing, whose edges are half open.
void ExpectCutListBesideDrawing(const PageRecords& page, std::size_t nFirstText,
                                std::size_t nFirstLine, const RECT& drawing, int nPane) {
    ASSERT_LE(nFirstText, page.texts.size());
    ASSERT_LE(nFirstLine, page.lines.size());
    const auto outside = [&drawing](int x, int y) {
        return x >= drawing.right || y >= drawing.bottom;
    };
    std::vector<std::wstring> texts;
    const COLORREF cutColour = ToColorRef(lumisect::kCutLineColour);
    for (std::size_t i = nFirstText; i < page.texts.size(); ++i) {
        const TextRecord& text = page.texts[i];
        if (text.colour == cutColour) {
            continue;
        }
        texts.push_back(text.text);
        EXPECT_TRUE(outside(text.clip.left, text.clip.top))
            << Narrow(text.text) << " at " << Describe(text.clip) << " inside the drawing";
    }
    const std::wstring figures = L"Pane " + std::to_wstring(nPane) + L": Yield ";
    EXPECT_TRUE(
        std::any_of(texts.begin(), texts.end(),
                    [&figures](const std::wstring& text) { return StartsWith(text, figures); }))
        << "no figures line for pane " << nPane;
    for (const wchar_t* pszHeading : {L"Cut", L"Level", L"Direction", L"Position", L"Length"}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), pszHeading), texts.end())
            << Narrow(pszHeading);
    }
    EXPECT_LT(nFirstLine, page.lines.size()) << "no rule under the cut table's header";
    for (std::size_t i = nFirstLine; i < page.lines.size(); ++i) {
        if (page.linePens[i].lopnColor == cutColour) {
            continue;
        }
        const auto& [from, to] = page.lines[i];
        EXPECT_EQ(from.y, to.y) << "line " << i << " is not a rule";
        EXPECT_TRUE(outside(from.x, from.y)) << "rule " << i << " inside the drawing";
    }
}

// ---------------------------------------------------------------------------------------
// The plan printed: a main pane of 1000 x 500 on a page of 2040 x 2040 units, two units a
// length unit from the margin of 20; two panes, two scraps on pane 1.

struct PrintFixture {
    lumisect::CuttingJob job;
    lumisect::Solution solution;
};

PrintFixture TwoPanes(std::size_t nParts = 3) {
    PrintFixture f;
    std::vector<float> widths{400.25f, 300, 50};
    std::vector<float> heights{100, 200, 50};
    for (std::size_t i = 3; i < nParts; ++i) {
        widths.push_back(10.5f);
        heights.push_back(static_cast<float>(i));
    }
    f.job = lumisect::test::HandJob(1000, 500, widths, heights);
    f.solution.placements = {{0, 0, 2, 1, 0}, {0, 0, 3, 2, 1}, {0, 210, 1, 1, 1}};
    f.solution.scraps = {
        {310, 0, 1000, 500, 0, 1}, {0, 60, 1000, 500, 0, 2}, {120, 210, 1000, 300, 0, 1}};
    return f;
}

constexpr SIZE kSquarePage{2040, 2040};
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGrey = RGB(150, 150, 150);

PrintContent Content(const PrintFixture& f, lumisect::LabelOptions labels) {
    PrintContent content;
    content.pJob = &f.job;
    content.pSolution = &f.solution;
    content.labels = labels;
    return content;
}

// ---------------------------------------------------------------------------------------

TEST(PrintJob, APanePageOfOutlinedPiecesCrossedScrapsAndLabels) {
    const PrintFixture f = TwoPanes();
    auto pLog = std::make_shared<DeviceLog>();
    CMetafilePrinter printer(kSquarePage, pLog);
    {
        CPrintJob job(printer, Content(f, {true, true, lumisect::DimensionFormat::Decimal}));
        ASSERT_TRUE(job.Start());
        EXPECT_DOUBLE_EQ(job.GetScale(), 2.0);
        ASSERT_TRUE(job.PrintPanePage(1));
        job.End();
    }
    EXPECT_EQ(pLog->calls,
              (std::vector<std::string>{"StartDoc", "StartPage", "EndPage", "EndDoc"}));
    EXPECT_EQ(pLog->documentName, L"Optimized Cutting");
    EXPECT_EQ(pLog->dwDocumentType, DWORD{DI_ROPS_READ_DESTINATION});
    EXPECT_FALSE(pLog->bOutputOrDatatype);

    const Recording recording = Read(printer);
    ExpectEverythingReleased(recording);
    // The outline pen, then the cut lines' two: level 1 three units wide, the rest one.
    ASSERT_EQ(recording.pens.size(), 3u);
    EXPECT_EQ(recording.pens[0].lopnStyle, UINT{PS_SOLID});
    EXPECT_EQ(recording.pens[0].lopnWidth.x, 1);
    EXPECT_EQ(recording.pens[0].lopnColor, kBlack);
    EXPECT_EQ(recording.pens[1].lopnWidth.x, 3);
    EXPECT_EQ(recording.pens[2].lopnWidth.x, 1);
    for (const LOGPEN& pen : {recording.pens[1], recording.pens[2]}) {
        EXPECT_EQ(pen.lopnColor, ToColorRef(lumisect::kCutLineColour));
    }
    ASSERT_EQ(recording.brushes.size(), 1u);
    EXPECT_EQ(recording.brushes[0].lbStyle, UINT{BS_SOLID});
    EXPECT_EQ(recording.brushes[0].lbColor, RGB(255, 255, 255));
    // The cut lines drawn transparent like the labels, their numbers opaque on white.
    EXPECT_EQ(recording.bkModes, (std::vector<int>{TRANSPARENT, TRANSPARENT, OPAQUE}));
    // trunc(2040 x 0.0181818176) = 37: the scrap labels' font, then the part labels' one.
    ASSERT_EQ(recording.fonts.size(), 2u);
    for (const FontRecord& font : recording.fonts) {
        EXPECT_EQ(font.nHeight, 37);
        EXPECT_EQ(font.face, L"Times new roman");
    }
    EXPECT_EQ(recording.fonts[0].nWeight, 300);
    EXPECT_EQ(recording.fonts[1].nWeight, 100);

    ASSERT_EQ(recording.pages.size(), 1u);
    const PageRecords& page = recording.pages[0];
    const lumisect::PrintedPane expected =
        lumisect::LayOutPrintedPane(f.job, f.solution, 1, 2.0, {true, true, {}});
    // The scraps in list order, then the parts in placement order.
    std::vector<RECT> rects;
    for (const auto* pieces : {&expected.scraps, &expected.parts}) {
        for (const lumisect::PrintedPiece& piece : *pieces) {
            rects.push_back(Recorded(piece.rect));
        }
    }
    ASSERT_EQ(page.rectangles.size(), rects.size());
    for (std::size_t i = 0; i < rects.size(); ++i) {
        EXPECT_TRUE(SameRect(page.rectangles[i], rects[i]))
            << i << ": " << Describe(page.rectangles[i]) << " for " << Describe(rects[i]);
    }
    EXPECT_TRUE(SameRect(page.rectangles[0], RECT{20, 640, 2019, 1019}));
    EXPECT_TRUE(SameRect(page.rectangles[1], RECT{440, 260, 2019, 619}));

    // Each scrap crossed corner to corner; the lines after them are the cut table's rules.
    ASSERT_GE(page.lines.size(), 2 * expected.scraps.size());
    for (std::size_t i = 0; i < expected.scraps.size(); ++i) {
        const RectEdges& r = expected.scraps[i].rect;
        const auto& [fromA, toA] = page.lines[2 * i];
        const auto& [fromB, toB] = page.lines[2 * i + 1];
        EXPECT_TRUE(fromA.x == r.left && fromA.y == r.top && toA.x == r.right && toA.y == r.bottom);
        EXPECT_TRUE(fromB.x == r.right && fromB.y == r.top && toB.x == r.left && toB.y == r.bottom);
    }

    // Scrap extents in black in the heavier font; part extents grey and order numbers black
    // in the lighter one; each clipped to its piece.
    // The cut list follows them, below the drawing.
    ASSERT_GE(page.texts.size(), 10u);
    std::vector<std::wstring> texts;
    for (std::size_t i = 0; i < 10; ++i) {
        texts.push_back(page.texts[i].text);
    }
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"1000", L"190", L"790", L"180", L"200", L"300",
                                                L"2", L"400.25", L"100", L"1"}));
    for (std::size_t i = 0; i < 10; ++i) {
        const TextRecord& text = page.texts[i];
        const bool bScrap = i < 4;
        const bool bOrder = i == 6 || i == 9;
        EXPECT_EQ(text.colour, bScrap || bOrder ? kBlack : kGrey) << i;
        EXPECT_EQ(text.font.nWeight, bScrap ? 300 : 100) << i;
        EXPECT_TRUE(text.bClipped) << i;
    }
    // "200" at the top of the part from (20, 20) to (420, 620), centred.
    const TextRecord& top = page.texts[4];
    EXPECT_EQ(top.origin.y, 20);
    EXPECT_GT(top.origin.x, 20 + 150);
    EXPECT_LT(top.origin.x, 220);
    EXPECT_TRUE(SameRect(top.clip, RECT{20, 20, 420, 620}));
    ExpectCutListBesideDrawing(page, 10, 2 * expected.scraps.size(), RECT{20, 20, 2020, 1020}, 1);
}

TEST(PrintJob, EveryPaneOnAPageThenTheTableFiftyRowsAPage) {
    const PrintFixture f = TwoPanes(120);
    auto pLog = std::make_shared<DeviceLog>();
    CMetafilePrinter printer(SIZE{2400, 3300}, pLog);
    double dScale = 0;
    {
        CPrintJob job(printer, Content(f, {false, false, lumisect::DimensionFormat::Fractional}));
        ASSERT_TRUE(job.Start());
        dScale = job.GetScale();
        ASSERT_TRUE(job.PrintPanePage(1));
        ASSERT_TRUE(job.PrintPanePage(2));
        ASSERT_TRUE(job.PrintPartList());
        job.End();
    }
    std::vector<std::string> calls{"StartDoc"};
    for (int n = 0; n < 5; ++n) {
        calls.insert(calls.end(), {"StartPage", "EndPage"});
    }
    calls.emplace_back("EndDoc");
    EXPECT_EQ(pLog->calls, calls);

    const Recording recording = Read(printer);
    ExpectEverythingReleased(recording);
    ASSERT_EQ(recording.pages.size(), 5u);
    // Unlabelled panes: outlines and crosses in the drawing, the only texts the cut lists'.
    // Pane 2: one part, one scrap.
    const RECT drawing{20, 20, lumisect::ToPixel(f.job.MainPane().width, dScale, 20),
                       lumisect::ToPixel(f.job.MainPane().height, dScale, 20)};
    const std::size_t nPaneOneCrosses =
        2 * lumisect::LayOutPrintedPane(f.job, f.solution, 1, dScale, {}).scraps.size();
    ExpectCutListBesideDrawing(recording.pages[0], 0, nPaneOneCrosses, drawing, 1);
    EXPECT_EQ(recording.pages[1].rectangles.size(), 2u);
    ExpectCutListBesideDrawing(recording.pages[1], 0, 2, drawing, 2);
    // The font of each pane page: the scrap labels' again, then the part labels'.
    std::vector<int> weights;
    for (const FontRecord& font : recording.fonts) {
        weights.push_back(font.nWeight);
        EXPECT_EQ(font.nHeight, 59); // trunc(3300 x 0.0181818176)
    }
    EXPECT_EQ(weights, (std::vector<int>{300, 100, 300, 100}));

    const std::size_t rowsPerPage[] = {50, 50, 20};
    int nOrder = 0;
    for (std::size_t n = 0; n < 3; ++n) {
        const PageRecords& page = recording.pages[2 + n];
        // The last page ends in the plan's totals, two lines.
        ASSERT_EQ(page.texts.size(), 3 + 3 * rowsPerPage[n] + (n == 2 ? 2 : 0));
        EXPECT_EQ(page.texts[0].text, L"Order");
        EXPECT_EQ(page.texts[1].text, L"Width");
        EXPECT_EQ(page.texts[2].text, L"Height");
        // The header band is Th high at 2 Th; its rule runs from Wh to 7 Wh under it.
        const RECT band = page.texts[0].clip;
        const int th = band.bottom - band.top;
        const int wh = band.left;
        EXPECT_GT(th, 50);
        EXPECT_EQ(band.top, 2 * th);
        EXPECT_EQ(page.texts[2].clip.right, 7 * wh);
        ASSERT_EQ(page.lines.size(), 1u);
        EXPECT_EQ(page.lines[0].first.x, wh);
        EXPECT_EQ(page.lines[0].first.y, 3 * th);
        EXPECT_EQ(page.lines[0].second.x, 7 * wh);
        EXPECT_EQ(page.lines[0].second.y, 3 * th);
        EXPECT_TRUE(page.rectangles.empty());
        for (std::size_t row = 0; row < rowsPerPage[n]; ++row) {
            const TextRecord& order = page.texts[3 + 3 * row];
            ++nOrder;
            EXPECT_EQ(order.text, std::to_wstring(nOrder));
            const int top = 3 * th + static_cast<int>(row) * th + 5;
            EXPECT_TRUE(SameRect(order.clip, RECT{wh, top, 3 * wh, top + th - 5}))
                << nOrder << ": " << Describe(order.clip);
            EXPECT_EQ(order.font.nWeight, 100);
            // Without order numbers the last pane page left the grey of the part labels.
            EXPECT_EQ(order.colour, kGrey);
        }
    }
    // Entered sizes in the display format.
    EXPECT_EQ(recording.pages[2].texts[3 + 1].text, L"400\" 1/4");
    EXPECT_EQ(recording.pages[2].texts[3 + 2].text, L"100\"");
    const std::vector<TextRecord>& last = recording.pages[4].texts;
    EXPECT_EQ(last[3 + 3 * 20 - 1].text, L"119\"");
    EXPECT_TRUE(StartsWith(last[last.size() - 2].text, L"The plan, 2 panes: Yield "));
    EXPECT_TRUE(StartsWith(last.back().text, L"Waste "));
}

// Which call fails, and what the job's calls look like then.
struct FailureCase {
    const char* pszFailing;
    int nFailingAt;
    bool bStarts;
    std::vector<std::string> calls;
};

class PrintFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(PrintFailure, StopsAbortsAndReleasesEverything) {
    const FailureCase& c = GetParam();
    const PrintFixture f = TwoPanes(60);
    auto pLog = std::make_shared<DeviceLog>();
    pLog->failing = c.pszFailing;
    pLog->nFailingAt = c.nFailingAt;
    CMetafilePrinter printer(kSquarePage, pLog);
    {
        CPrintJob job(printer, Content(f, {true, true, lumisect::DimensionFormat::Decimal}));
        const bool bStarted = job.Start();
        EXPECT_EQ(bStarted, c.bStarts);
        if (bStarted) {
            bool bOk = job.PrintPanePage(1) && job.PrintPanePage(2) && job.PrintPartList();
            EXPECT_FALSE(bOk);
            // Once stopped, nothing more reaches the printer.
            EXPECT_FALSE(job.PrintPanePage(1));
            EXPECT_FALSE(job.PrintPartList());
            job.End();
        }
    }
    EXPECT_EQ(pLog->calls, c.calls);
    const Recording recording = Read(printer);
    if (c.bStarts) {
        ExpectEverythingReleased(recording);
    }
    EXPECT_EQ(recording.nDeleted, recording.nCreated);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, PrintFailure,
    testing::Values(FailureCase{"StartDoc", 1, false, {"StartDoc"}},
                    FailureCase{"StartPage", 1, false, {"StartDoc", "StartPage", "AbortDoc"}},
                    FailureCase{
                        "EndPage",
                        2,
                        true,
                        {"StartDoc", "StartPage", "EndPage", "StartPage", "EndPage", "AbortDoc"}},
                    FailureCase{"StartPage",
                                3,
                                true,
                                {"StartDoc", "StartPage", "EndPage", "StartPage", "EndPage",
                                 "StartPage", "AbortDoc"}},
                    FailureCase{"EndPage",
                                4,
                                true,
                                {"StartDoc", "StartPage", "EndPage", "StartPage", "EndPage",
                                 "StartPage", "EndPage", "StartPage", "EndPage", "AbortDoc"}}),
    [](const testing::TestParamInfo<FailureCase>& param) {
        return std::string(param.param.pszFailing) + std::to_string(param.param.nFailingAt);
    });

TEST(PrintJob, AJobLeftOpenIsAbortedWhenItGoes) {
    const PrintFixture f = TwoPanes();
    auto pLog = std::make_shared<DeviceLog>();
    CMetafilePrinter printer(kSquarePage, pLog);
    {
        CPrintJob job(printer, Content(f, {}));
        ASSERT_TRUE(job.Start());
        ASSERT_TRUE(job.PrintPanePage(1));
    }
    EXPECT_EQ(pLog->calls,
              (std::vector<std::string>{"StartDoc", "StartPage", "EndPage", "AbortDoc"}));
    ExpectEverythingReleased(Read(printer));
}

// ---------------------------------------------------------------------------------------
// The result dialog's buttons

// The result dialog printing on the stand-in, or on no printer at all.
class CStandInResultDlg : public CResultDlg {
public:
    using CResultDlg::CResultDlg;
    std::shared_ptr<DeviceLog> m_pLog = std::make_shared<DeviceLog>();
    bool m_bNoPrinter = false;
    int m_nPrintersOpened = 0;
    std::vector<Recording> m_recordings;

protected:
    std::unique_ptr<CPrintDevice> OpenPrinter() override {
        ++m_nPrintersOpened;
        if (m_bNoPrinter) {
            return nullptr;
        }
        // Read back when the dialog lets go of it.
        class CReadBack : public CMetafilePrinter {
        public:
            CReadBack(std::shared_ptr<DeviceLog> pLog, std::vector<Recording>& out)
                : CMetafilePrinter(SIZE{2400, 3300}, std::move(pLog)), m_out(out) {}
            ~CReadBack() override { m_out.push_back(Read(*this)); }

        private:
            std::vector<Recording>& m_out;
        };
        return std::make_unique<CReadBack>(m_pLog, m_recordings);
    }
};

class ResultDlgPrintTest : public testing::Test {
protected:
    void SetUp() override {
        LUMISECT_REQUIRE_DISPLAY();
        const PrintFixture f = TwoPanes(120);
        m_data.job = f.job;
        m_data.solutions = {f.solution};
        m_data.resultSelection.currentSolution = 0;
        m_data.resultSelection.currentPane = 2;
    }
    void TearDown() override {
        if (m_pDlg && m_pDlg->IsWindow()) {
            m_pDlg->DestroyWindow();
        }
    }
    void Open() {
        m_pDlg = std::make_unique<CStandInResultDlg>(m_data.job, m_data.solutions,
                                                     m_data.dimensionFormat, std::uint8_t{2},
                                                     m_data.resultSelection);
        ASSERT_TRUE(m_pDlg->Create(nullptr));
        m_hDlg = m_pDlg->GetHwnd();
        PumpWaitingMessages();
    }
    void Check(int nId, bool bChecked) const {
        SendMessageW(GetDlgItem(m_hDlg, nId), BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED,
                     0);
    }
    void Press(int nId) const { SendMessageW(GetDlgItem(m_hDlg, nId), BM_CLICK, 0, 0); }

    ProcessData m_data;
    std::unique_ptr<CStandInResultDlg> m_pDlg;
    HWND m_hDlg = nullptr;
};

TEST_F(ResultDlgPrintTest, ThisPanePrintsTheShownPaneAloneOrWithTheTable) {
    Open();
    const lumisect_test::CBoxWatcher boxes;
    Press(IDC_PRINT_THIS_PANE);
    EXPECT_EQ(m_pDlg->m_pLog->calls,
              (std::vector<std::string>{"StartDoc", "StartPage", "EndPage", "EndDoc"}));
    ASSERT_EQ(m_pDlg->m_recordings.size(), 1u);
    ASSERT_EQ(m_pDlg->m_recordings[0].pages.size(), 1u);
    // Pane 2 (the shown one) holds one part and one scrap, its order number the only label;
    // its cut list follows though Show cuts is not ticked.
    EXPECT_EQ(IsDlgButtonChecked(m_hDlg, IDC_SHOW_CUTS), UINT{BST_UNCHECKED});
    const PageRecords& page = m_pDlg->m_recordings[0].pages[0];
    EXPECT_EQ(page.rectangles.size(), 2u);
    ASSERT_GE(page.texts.size(), 1u);
    EXPECT_EQ(page.texts[0].text, L"3");
    RECT drawing{20, 20, 20, 20}; // the pieces' box, Rectangle's inclusive edges made open
    for (const RECT& rect : page.rectangles) {
        drawing.right = std::max(drawing.right, rect.right + 1);
        drawing.bottom = std::max(drawing.bottom, rect.bottom + 1);
    }
    ExpectCutListBesideDrawing(page, 1, 2, drawing, 2);

    Check(IDC_PRINT_PART_LIST, true);
    m_pDlg->m_pLog->calls.clear();
    Press(IDC_PRINT_THIS_PANE);
    EXPECT_EQ(m_pDlg->m_pLog->calls.size(), 1 + 2 * 4 + 1u);
    ASSERT_EQ(m_pDlg->m_recordings.size(), 2u);
    EXPECT_EQ(m_pDlg->m_recordings[1].pages.size(), 4u);
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(ResultDlgPrintTest, AFailedPageIsReportedAndEndsTheJob) {
    Open();
    m_pDlg->m_pLog->failing = "EndPage";
    m_pDlg->m_pLog->nFailingAt = 1;
    Check(IDC_PRINT_PART_LIST, true);
    const lumisect_test::CBoxWatcher boxes;
    Press(IDC_PRINT_EACH_PANE);
    EXPECT_EQ(m_pDlg->m_pLog->calls,
              (std::vector<std::string>{"StartDoc", "StartPage", "EndPage", "AbortDoc"}));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].caption, L"Lumisect");
    EXPECT_EQ(g_boxes[0].text, L"An unexpected error occurred during the process!");
    EXPECT_TRUE(g_boxes[0].bStop);
    ASSERT_EQ(m_pDlg->m_recordings.size(), 1u);
    ExpectEverythingReleased(m_pDlg->m_recordings[0]);
}

// Whatever call fails after the document started, the user hears of it: a page of the
// table as a pane page, the end of the document (where a print service that has gone shows
// itself) as the document that cannot be printed.
TEST_F(ResultDlgPrintTest, AFailureOfTheTableOrOfTheDocumentsEndIsReported) {
    const wchar_t* const kPage = L"An unexpected error occurred during the process!";
    const wchar_t* const kDocument =
        L"An unexpected error occurred during the process!\nCannot print the document";
    const struct {
        int nButton;
        bool bPartList;
        const char* pszFailing;
        int nFailingAt;
        const wchar_t* pszText;
        const char* pszLastCall;
    } kCases[] = {
        {IDC_PRINT_THIS_PANE, false, "EndDoc", 1, kDocument, "EndDoc"},
        {IDC_PRINT_EACH_PANE, true, "EndDoc", 1, kDocument, "EndDoc"},
        {IDC_PRINT_THIS_PANE, true, "StartPage", 2, kPage, "AbortDoc"}, // the table's first
        {IDC_PRINT_EACH_PANE, true, "EndPage", 4, kPage, "AbortDoc"},   // the table's second
    };
    Open();
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.pszFailing) + std::to_string(c.nFailingAt));
        Check(IDC_PRINT_PART_LIST, c.bPartList);
        *m_pDlg->m_pLog = DeviceLog{};
        m_pDlg->m_pLog->failing = c.pszFailing;
        m_pDlg->m_pLog->nFailingAt = c.nFailingAt;
        m_pDlg->m_recordings.clear();
        const lumisect_test::CBoxWatcher boxes;
        Press(c.nButton);
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0].caption, L"Lumisect");
        EXPECT_EQ(g_boxes[0].text, c.pszText);
        EXPECT_TRUE(g_boxes[0].bStop);
        EXPECT_EQ(m_pDlg->m_pLog->calls.back(), c.pszLastCall);
        ASSERT_EQ(m_pDlg->m_recordings.size(), 1u);
        ExpectEverythingReleased(m_pDlg->m_recordings[0]);
    }
}

TEST_F(ResultDlgPrintTest, EachPaneWithTheTableFillsItsPages) {
    Open();
    Check(IDC_PRINT_PART_LIST, true);
    Check(IDC_SHOW_DIMENSION, true);
    const lumisect_test::CBoxWatcher boxes;
    Press(IDC_PRINT_EACH_PANE);
    EXPECT_TRUE(g_boxes.empty());
    ASSERT_EQ(m_pDlg->m_recordings.size(), 1u);
    const Recording& recording = m_pDlg->m_recordings[0];
    ASSERT_EQ(recording.pages.size(), 2u + 3u);
    // Both panes, in order, whichever is shown; then the table in black, as the order
    // numbers of the last pane page left it.
    EXPECT_EQ(recording.pages[0].rectangles.size(), 4u);
    EXPECT_EQ(recording.pages[1].rectangles.size(), 2u);
    const std::vector<TextRecord>& last = recording.pages[4].texts;
    ASSERT_EQ(last.size(), 3 + 3 * 20 + 2u);
    EXPECT_EQ(last[3 + 3 * 20 - 1].text, L"119");
    EXPECT_EQ(last[3 + 3 * 20 - 1].colour, kBlack);
    // The plan's totals under the last row, though Show cuts is not ticked.
    EXPECT_TRUE(StartsWith(last[last.size() - 2].text, L"The plan, 2 panes: Yield "));
    EXPECT_EQ(m_pDlg->m_pLog->calls.back(), "EndDoc");
}

// ctest runs this program with CUPS_SERVER set to a socket nobody listens on: the prefix's
// printers come from CUPS, so there is no default printer.
TEST_F(ResultDlgPrintTest, WithoutADefaultPrinterTheStartFailureIsShown) {
    if (std::getenv("CUPS_SERVER") == nullptr) {
        GTEST_SKIP() << "needs CUPS_SERVER pointed at no scheduler, as ctest runs it";
    }
    CDefaultPrinter printer;
    EXPECT_FALSE(printer.Open());
    EXPECT_EQ(printer.GetDC(), nullptr);
    EXPECT_EQ(printer.GetError(), DWORD{PDERR_NODEFAULTPRN});
    EXPECT_EQ(OpenDefaultPrinter(nullptr), nullptr);

    // The dialog's own printer, the real default one.
    CResultDlg dialog(m_data.job, m_data.solutions, m_data.dimensionFormat, 2,
                      m_data.resultSelection);
    ASSERT_TRUE(dialog.Create(nullptr));
    for (const int nButton : {IDC_PRINT_THIS_PANE, IDC_PRINT_EACH_PANE}) {
        const lumisect_test::CBoxWatcher boxes;
        SendMessageW(GetDlgItem(dialog.GetHwnd(), nButton), BM_CLICK, 0, 0);
        ASSERT_EQ(g_boxes.size(), 1u) << nButton;
        EXPECT_EQ(g_boxes[0].caption, L"Lumisect");
        EXPECT_EQ(g_boxes[0].text,
                  L"An unexpected error occurred during the process!\nCannot print the document");
        EXPECT_TRUE(g_boxes[0].bStop);
    }
    dialog.DestroyWindow();

    // And on the stand-in: nothing reaches a printer that is not there.
    Open();
    m_pDlg->m_bNoPrinter = true;
    const lumisect_test::CBoxWatcher boxes;
    Press(IDC_PRINT_THIS_PANE);
    EXPECT_EQ(m_pDlg->m_nPrintersOpened, 1);
    EXPECT_TRUE(m_pDlg->m_pLog->calls.empty());
    ASSERT_EQ(g_boxes.size(), 1u);
}

} // namespace

// ---------------------------------------------------------------------------------------
// The cut list: a pane of 1000 x 500 cut once down at 400 (level 1) and once across the
// right strip at 300 (level 2).

PrintFixture TwoCuts() {
    PrintFixture f;
    f.job = lumisect::test::HandJob(1000, 500, {400, 600, 600}, {500, 300, 200});
    f.solution.placements = {{0, 0, 1, 1, 1}, {0, 400, 2, 1, 1}, {300, 400, 3, 1, 1}};
    return f;
}

std::vector<std::wstring> TextsOf(const PageRecords& page) {
    std::vector<std::wstring> texts;
    for (const auto& text : page.texts) {
        texts.push_back(text.text);
    }
    return texts;
}

bool Holds(const std::vector<std::wstring>& texts, const std::wstring& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(PrintJob, APanePageGainsItsFiguresAndCutTableAndTheTableThePlansTotals) {
    const PrintFixture f = TwoCuts();
    auto pLog = std::make_shared<DeviceLog>();
    CMetafilePrinter printer(SIZE{2400, 3300}, pLog);
    {
        CPrintJob job(printer, Content(f, {true, false, lumisect::DimensionFormat::Decimal}));
        ASSERT_TRUE(job.Start());
        ASSERT_TRUE(job.PrintPanePage(1));
        ASSERT_TRUE(job.PrintPartList());
        job.End();
    }
    const Recording recording = Read(printer);
    // Room below the wide pane: the list shares its page, and the table follows.
    ASSERT_EQ(recording.pages.size(), 2u);
    const std::vector<std::wstring> pane = TextsOf(recording.pages[0]);
    EXPECT_TRUE(Holds(pane, L"Pane 1: Yield 100.0%, 2 cuts, cut length 1100"));
    for (const wchar_t* pszText : {L"Cut", L"Level", L"Direction", L"Position", L"Length",
                                   L"Vertical", L"Horizontal", L"400", L"300", L"600"}) {
        EXPECT_TRUE(Holds(pane, pszText)) << Narrow(pszText);
    }
    // Three order numbers, two cut numbers, two figure lines, five headings and two rows of
    // five.
    EXPECT_EQ(pane.size(), 3u + 2 + 2 + 5 + 10);
    const std::vector<std::wstring> table = TextsOf(recording.pages[1]);
    EXPECT_TRUE(Holds(table, L"The plan, 1 pane: Yield 100.0%, 2 cuts, cut length 1100"));

    // Under the three rows, a blank line between.
    EXPECT_EQ(table.size(), 3u + 3 * 3 + 2);
}

// A pane that fills a square page leaves no room: the list goes on a page of its own.
TEST(PrintJob, ACutListWithoutRoomGoesOnAPageOfItsOwn) {
    PrintFixture f = TwoCuts();
    f.job = lumisect::test::HandJob(1000, 1000, {400, 600, 600}, {1000, 300, 700});
    auto pLog = std::make_shared<DeviceLog>();
    CMetafilePrinter printer(kSquarePage, pLog);
    {
        CPrintJob job(printer, Content(f, {false, false, lumisect::DimensionFormat::Fractional}));
        ASSERT_TRUE(job.Start());
        ASSERT_TRUE(job.PrintPanePage(1));
        job.End();
    }
    const Recording recording = Read(printer);
    ASSERT_EQ(recording.pages.size(), 2u);
    // The drawing's only texts are its cut numbers.
    EXPECT_EQ(TextsOf(recording.pages[0]), (std::vector<std::wstring>{L"1", L"2"}));
    const std::vector<std::wstring> list = TextsOf(recording.pages[1]);
    EXPECT_TRUE(Holds(list, L"Horizontal"));
    EXPECT_TRUE(Holds(list, L"400\""));
    EXPECT_EQ(pLog->calls, (std::vector<std::string>{"StartDoc", "StartPage", "EndPage",
                                                     "StartPage", "EndPage", "EndDoc"}));
}

// The example part list's plan, two panes of 3210 x 2250 with areas in the millions, printed
// in both display formats: every figure a plain number, and each pane page with its cut
// lines in the cut colour and their numbers, as its cut list names them.
// A stock list: pane 1 from "R-17", 400 x 800 trimmed 10, 20, 30 and 40, part 1 in its
// trimmed corner and the 300 x 230 under it kept as O1; pane 2 from "Jumbo", 1000 x 500.
PrintFixture StockPanes() {
    PrintFixture f;
    lumisect::StockKind jumbo = lumisect::MainPaneStock(1000, 500);
    jumbo.id = "Jumbo";
    lumisect::StockKind sheet = lumisect::MainPaneStock(400, 800);
    sheet.id = "R-17";
    sheet.cost = 100;
    sheet.trims = {10, 20, 30, 40};
    lumisect::CuttingRules rules;
    rules.keepOffcuts = {250, 200};
    f.job = lumisect::CuttingJob(
        {jumbo, sheet}, {lumisect::Part{0, 300, 500, 0}, lumisect::Part{0, 1000, 250, 0}}, rules);
    f.solution.placements = {{30, 10, 1, 1, 1}, {0, 0, 2, 2, 1}};
    f.solution.paneStock = {1, 0};
    f.solution.scraps = {{30, 310, 380, 760, lumisect::RectangleArea(30, 310, 380, 760), 1},
                         {530, 10, 310, 760, lumisect::RectangleArea(530, 10, 310, 760), 1},
                         {250, 0, 1000, 500, lumisect::RectangleArea(250, 0, 1000, 500), 2}};
    return f;
}

TEST(PrintJob, EachPaneOfAStockListFillsThePageAtItsKindsSizeWithItsTrimsAndOffcuts) {
    const PrintFixture f = StockPanes();
    auto pLog = std::make_shared<DeviceLog>();
    CMetafilePrinter printer(kSquarePage, pLog);
    {
        CPrintJob job(printer, Content(f, {true, false, lumisect::DimensionFormat::Decimal}));
        ASSERT_TRUE(job.Start());
        // 2000 units across: 800 high at 2.5, then 1000 wide at 2.
        ASSERT_TRUE(job.PrintPanePage(1));
        EXPECT_DOUBLE_EQ(job.GetScale(), 2.5);
        ASSERT_TRUE(job.PrintPanePage(2));
        EXPECT_DOUBLE_EQ(job.GetScale(), 2.0);
        ASSERT_TRUE(job.PrintPartList());
        job.End();
    }
    const Recording recording = Read(printer);
    ExpectEverythingReleased(recording);
    ASSERT_GE(recording.pages.size(), 3u);
    // The trims' light grey under their hatching.
    EXPECT_TRUE(
        std::any_of(recording.brushes.begin(), recording.brushes.end(), [](const LOGBRUSH& brush) {
            return brush.lbStyle == BS_SOLID && brush.lbColor == RGB(225, 225, 225);
        }));
    const auto Starts = [](const std::vector<std::wstring>& texts, const std::wstring& start) {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::wstring& text) { return text.rfind(start, 0) == 0; });
    };
    // Each pane's drawing on its page, its figures after it (on a page of their own when the
    // pane fills its page).
    EXPECT_TRUE(Holds(TextsOf(recording.pages[0]), L"keep O1"));
    std::vector<std::wstring> texts;
    for (const PageRecords& page : recording.pages) {
        const std::vector<std::wstring> more = TextsOf(page);
        texts.insert(texts.end(), more.begin(), more.end());
    }
    EXPECT_TRUE(Holds(texts, L"keep O2"));
    EXPECT_TRUE(Starts(texts, L"Pane 1 (R-17, 400 x 800): Yield "));
    EXPECT_TRUE(Starts(texts, L"Pane 2 (Jumbo, 1000 x 500): Yield "));
    const std::vector<std::wstring> table = TextsOf(recording.pages.back());
    for (const wchar_t* pszLine : {L"Cost 500100", L"Jumbo, 1000 x 500: 1 sheet, area 500000",
                                   L"R-17, 400 x 800: 1 sheet, area 320000"}) {
        EXPECT_TRUE(Holds(table, pszLine)) << Narrow(pszLine);
    }
}

TEST(PrintJob, PanePagesDrawTheirCutsAndEveryFigureIsAPlainNumber) {
    const lumisect::test::Calculation c = lumisect::test::ExampleCalculation();
    ASSERT_FALSE(c.solutions.empty());
    PrintFixture f;
    f.job = c.job;
    f.solution = c.solutions[0];
    const COLORREF cutColour = ToColorRef(lumisect::kCutLineColour);
    for (const auto format :
         {lumisect::DimensionFormat::Decimal, lumisect::DimensionFormat::Fractional}) {
        SCOPED_TRACE(format == lumisect::DimensionFormat::Decimal ? "decimal" : "fractional");
        auto pLog = std::make_shared<DeviceLog>();
        CMetafilePrinter printer(SIZE{2400, 3300}, pLog);
        double dScale = 0;
        {
            CPrintJob job(printer, Content(f, {true, true, format}));
            ASSERT_TRUE(job.Start());
            dScale = job.GetScale();
            ASSERT_TRUE(job.PrintPanePage(1));
            ASSERT_TRUE(job.PrintPanePage(2));
            ASSERT_TRUE(job.PrintPartList());
            job.End();
        }
        const Recording recording = Read(printer);
        ExpectEverythingReleased(recording);
        ASSERT_EQ(recording.pages.size(), 3u);
        std::vector<std::wstring> all;
        for (const PageRecords& page : recording.pages) {
            for (const TextRecord& text : page.texts) {
                all.push_back(text.text);
                const std::wstring& t = text.text;
                for (std::size_t i = 1; i + 1 < t.size(); ++i) {
                    EXPECT_FALSE(t[i] == L'e' && std::iswdigit(t[i - 1]) &&
                                 (t[i + 1] == L'+' || t[i + 1] == L'-'))
                        << "exponent in " << Narrow(t);
                }
            }
        }
        EXPECT_TRUE(Holds(all, L"Waste 1022400, largest scrap 638000, 2 significant scraps"));
        EXPECT_TRUE(Holds(all, L"Waste 6315200, largest scrap 4443600, 5 significant scraps"));

        for (int nPane = 1; nPane <= 2; ++nPane) {
            SCOPED_TRACE("pane " + std::to_string(nPane));
            const PageRecords& page = recording.pages[static_cast<std::size_t>(nPane - 1)];
            const lumisect::PaneCutTree tree = lumisect::CutTreeOfPane(f.job, f.solution, nPane);
            ASSERT_TRUE(tree.cuttable);
            const std::vector<lumisect::CutLine> lines =
                lumisect::LayOutCutLines(tree, 0, dScale, lumisect::kPrintMargin);
            ASSERT_FALSE(lines.empty());
            for (const lumisect::CutLine& line : lines) {
                SCOPED_TRACE("cut " + line.label);
                bool bDrawn = false;
                for (std::size_t i = 0; i < page.lines.size(); ++i) {
                    const auto& [from, to] = page.lines[i];
                    bDrawn = bDrawn ||
                             (from.x == line.from.x && from.y == line.from.y && to.x == line.to.x &&
                              to.y == line.to.y && page.linePens[i].lopnColor == cutColour);
                }
                EXPECT_TRUE(bDrawn) << "no cut line";
                const auto number =
                    std::find_if(page.texts.begin(), page.texts.end(), [&](const TextRecord& text) {
                        return text.colour == cutColour && text.text == Widen(line.label);
                    });
                ASSERT_NE(number, page.texts.end()) << "no number";
                // Its top-left corner on the drawing.
                const RECT area{lumisect::kPrintMargin, lumisect::kPrintMargin,
                                lumisect::ToPixel(3210, dScale, lumisect::kPrintMargin),
                                lumisect::ToPixel(2250, dScale, lumisect::kPrintMargin)};
                EXPECT_TRUE(PtInRect(&area, number->origin))
                    << number->origin.x << ", " << number->origin.y;
            }
        }
    }
}
