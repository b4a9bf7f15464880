// The result dialog on plans the optimizer makes in the test: template 133, the combos and
// check boxes, the memory bitmap read pixel by pixel against the geometry of
// result/PaneLayout.h, the labels in both display formats, the selection handlers, the paint
// handler's one block copy, and the main dialog's Show command that opens the dialog.
#include "DibCanvas.h"
#include "MainDlgHarness.h"
#include "WindowTestSupport.h"

#include "app/ImageButtons.h"
#include "app/MainDlg.h"
#include "app/ProcessData.h"
#include "framework/Text.h"
#include "measure/FractionEditCtl.h"
#include "native/CalculationFixture.h"
#include "native/HandJobs.h"
#include "res/resource.h"
#include "result/LayoutDrawing.h"
#include "result/PaneLayout.h"
#include "result/PieceTips.h"
#include "result/PlanFigures.h"
#include "result/PrintLayout.h"
#include "result/ResultDlg.h"
#include "result/WorkedPlan.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using lumisect::DimensionFormat;
using lumisect::LayoutPiece;
using lumisect::PieceKind;
using lumisect::RectEdges;

// ---------------------------------------------------------------------------------------
// Pixels

bool OnOutline(const RectEdges& rect, int x, int y) {
    // right and bottom are exclusive, so the last column is right - 1. For the rectangle 0, 0,
    // 268, 430 the outline is columns 0 and 267 and rows 0 and 429. The callers pass points that
    // lie within the rectangle.
    return x == rect.left || x == rect.right - 1 || y == rect.top || y == rect.bottom - 1;
}

std::string Hex(std::uint32_t value) {
    std::ostringstream out;
    out << "0x" << std::hex << value;
    return out.str();
}

// The last drawn piece that covers each pixel of the pane's area, or -1 for the saw cuts.
std::vector<int> Owners(const std::vector<LayoutPiece>& pieces, const RectEdges& area) {
    // Writing the index of each piece in drawing order lets a later piece overwrite an earlier
    // one, as it does on screen. The area is taken to start at (0, 0), so right and bottom serve
    // as width and height, and pixel (x, y) is at y * right + x.
    std::vector<int> owners(static_cast<std::size_t>(area.right * area.bottom), -1);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const RectEdges& rect = pieces[i].rect;
        // Clipping to the area keeps the index within the vector for a piece that reaches past the
        // pane. A piece whose left equals its right owns no pixel.
        for (int y = std::max(rect.top, 0); y < std::min(rect.bottom, area.bottom); ++y) {
            for (int x = std::max(rect.left, 0); x < std::min(rect.right, area.right); ++x) {
                owners[static_cast<std::size_t>(y * area.right + x)] = static_cast<int>(i);
            }
        }
    }
    return owners;
}

// What one drawing must look like: the pieces LayOutPane gives for the pane.
struct ExpectedDrawing {
    std::vector<LayoutPiece> pieces;
    RectEdges area;
    lumisect::LabelOptions labels;
};

ExpectedDrawing Expect(const ProcessData& data, double scale, int nSolution, int nPane,
                       lumisect::LabelOptions labels) {
    ExpectedDrawing expected;
    expected.pieces = lumisect::LayOutPane(
        data.job, data.solutions[static_cast<std::size_t>(nSolution)], nPane, scale);
    expected.area =
        lumisect::PaneArea(data.job.MainPane().width, data.job.MainPane().height, scale);
    expected.labels = labels;
    return expected;
}

// Checks every pixel of the pane's area: grey where no piece lies, the red outline and the
// white or black inside of the piece that was drawn last there, or the colour of one of the
// labels that piece shows. Returns how many pixels a label coloured.
int CheckDrawing(const CPixels& pixels, const ExpectedDrawing& expected) {
    const std::uint32_t grey = DibColour(lumisect::kSawCutColour);
    const std::uint32_t red = DibColour(lumisect::kOutlineColour);
    const std::uint32_t white = DibColour(lumisect::kPartFillColour);
    const std::uint32_t black = DibColour(lumisect::kScrapFillColour);
    const std::uint32_t dimension = DibColour(lumisect::kDimensionTextColour);
    const std::uint32_t order = DibColour(lumisect::kOrderTextColour);
    // The owner decides what a pixel may be, so the check also covers the drawing order where
    // pieces overlap.
    const std::vector<int> owners = Owners(expected.pieces, expected.area);
    int nLabelPixels = 0;
    int nWrong = 0;
    for (int y = 0; y < expected.area.bottom; ++y) {
        for (int x = 0; x < expected.area.right; ++x) {
            const std::uint32_t pixel = pixels.At(x, y);
            const int nOwner = owners[static_cast<std::size_t>(y * expected.area.right + x)];
            // A label colour passes anywhere inside a piece when that label is switched on;
            // whether the text is right is left to the label tests. Dimensions may stand on parts
            // and scraps, order numbers on parts alone. A label pixel may also cover the outline.
            bool bRight = false;
            if (nOwner < 0) {
                bRight = pixel == grey;
            } else {
                const LayoutPiece& piece = expected.pieces[static_cast<std::size_t>(nOwner)];
                const bool bPart = piece.kind == PieceKind::Part;
                const std::uint32_t plain =
                    OnOutline(piece.rect, x, y) ? red : (bPart ? white : black);
                const bool bDimension = expected.labels.showDimension && pixel == dimension;
                const bool bOrder = expected.labels.showOrder && bPart && pixel == order;
                bRight = pixel == plain || bDimension || bOrder;
                // Counts pixels that are right but not plain, so the result is 0 exactly when no
                // label coloured a pixel of the area. The callers use that to tell labels on from
                // labels off.
                if (pixel != plain && bRight) {
                    ++nLabelPixels;
                }
            }
            // Reports the first five wrong pixels one by one, to keep a drawing that is off
            // altogether from flooding the log. The count goes on, and the check after the loops
            // gives the total.
            if (!bRight && ++nWrong <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << Hex(pixel)
                              << (nOwner < 0 ? " on the saw cut"
                                             : " on piece " + std::to_string(nOwner));
            }
        }
    }
    EXPECT_EQ(nWrong, 0) << "pixels unlike the geometry";
    return nLabelPixels;
}

// ---------------------------------------------------------------------------------------
// Jobs

// 2 main panes of 1000 x 1600, 32 equally good plans; 268 x 430 pixels on screen.
lumisect::test::Calculation DecimalJob() {
    // Many tests below count on this job's figures: 32 plans, 2 panes and at least one part placed
    // turned. The scale is the smaller of 355 / 1000 and 430 / 1600 = 0.26875, which makes the
    // width 268.75, cut to 268.
    return lumisect::test::Calculate(1000, 1600, 10,
                                     {{700, 900, true},
                                      {600, 500, true},
                                      {300, 400, true},
                                      {800, 1000, false},
                                      {250, 250, false}});
}

// Inches with fractions, on a 48" x 96" main pane.
lumisect::test::Calculation FractionalJob() {
    // The sizes are multiples of an eighth or a quarter, which a float holds exactly, so the
    // fractional texts do not depend on rounding in the input.
    return lumisect::test::Calculate(
        48, 96, 0.125f,
        {{24.5f, 30.25f, false}, {12.75f, 20, false}, {20, 40.5f, false}, {10, 10, false}});
}

// ---------------------------------------------------------------------------------------

class ResultDlgTest : public testing::Test {
protected:
    void SetUp() override { LUMISECT_REQUIRE_DISPLAY(); }
    void TearDown() override { Close(); }

    // Replaces the job and plans and sets the selection back to plan index 0, pane 1. A test that
    // opens on another selection has to set it between Load and Open. The display format is left
    // alone, so it may be set before or after.
    void Load(const lumisect::test::Calculation& calculation) {
        ASSERT_EQ(calculation.outcome, lumisect::OptimizerOutcome::Completed);
        m_data.job = calculation.job;
        m_data.solutions = calculation.solutions;
        m_state = calculation.state;
        m_data.resultSelection.currentSolution = 0;
        m_data.resultSelection.currentPane = 1;
    }

    // As the Show command opens it, but modeless and shown, so the test can look on.
    void Open() {
        m_pDlg = std::make_unique<CResultDlg>(m_data.job, m_data.solutions, m_data.dimensionFormat,
                                              m_state.bestPaneCount, m_data.resultSelection);
        m_pDlg->SetShowCuts(m_bShowCuts);
        ASSERT_TRUE(m_pDlg->Create(nullptr));
        m_hDlg = m_pDlg->GetHwnd();
        m_pDlg->Show(SW_SHOWNOACTIVATE);
        UpdateWindow(m_hDlg);
        PumpWaitingMessages();
    }
    void Close() {
        if (m_pDlg && m_pDlg->IsWindow()) {
            m_pDlg->DestroyWindow();
        }
        m_pDlg.reset();
    }

    HWND Item(int nId) const { return GetDlgItem(m_hDlg, nId); }
    std::vector<std::wstring> ComboItems(int nId) const {
        CComboBox combo;
        combo.Attach(m_hDlg, nId);
        std::vector<std::wstring> items;
        for (int n = 0; n < combo.GetCount(); ++n) {
            items.push_back(combo.GetItemText(n));
        }
        return items;
    }
    // The index counts from 0, so pane 2 is index 1. Nothing selected reads as -1, the value of
    // CB_ERR.
    int Selected(int nId) const {
        return static_cast<int>(SendMessageW(Item(nId), CB_GETCURSEL, 0, 0));
    }
    // A pick in a drop-down list: the selection moves and the dialog hears of it.
    void Choose(int nId, int nIndex) const {
        // CB_SETCURSEL alone sends no CBN_SELCHANGE, which Windows reserves for the user's own
        // picks. The notification is therefore sent by hand, with the control's handle in lParam
        // as a real one has it.
        SendMessageW(Item(nId), CB_SETCURSEL, static_cast<WPARAM>(nIndex), 0);
        SendMessageW(m_hDlg, WM_COMMAND, MAKEWPARAM(nId, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(Item(nId)));
    }
    bool IsChecked(int nId) const {
        return SendMessageW(Item(nId), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    // The user's click: the check box toggles itself and tells the dialog.
    void ClickCheckBox(int nId) const { SendMessageW(Item(nId), BM_CLICK, 0, 0); }

    // Takes a snapshot of the whole 355 x 430 memory bitmap, not of the window. A test can keep it
    // and compare it with a later one after the dialog has redrawn.
    CPixels Bitmap() const {
        return CPixels(m_pDlg->GetMemoryDC(), 0, 0, lumisect::kLayoutWidth,
                       lumisect::kLayoutHeight);
    }
    // Follows m_data.resultSelection, which the dialog itself changes. A match therefore says that
    // drawing and selection agree; whether a pick reached the selection has to be checked
    // separately.
    ExpectedDrawing ExpectNow(lumisect::LabelOptions labels) const {
        return Expect(m_data, m_pDlg->GetScale(), m_data.resultSelection.currentSolution,
                      m_data.resultSelection.currentPane, labels);
    }
    // Measured in the device context the labels are drawn into, so the font that counts is the one
    // selected there.
    SIZE TextSize(const std::string& text) const {
        const std::wstring wide = Widen(text);
        SIZE size{};
        GetTextExtentPoint32W(m_pDlg->GetMemoryDC(), wide.c_str(), static_cast<int>(wide.size()),
                              &size);
        return size;
    }

    ProcessData m_data;
    lumisect::OptimizerState m_state;
    // Declared after m_data, so it is destroyed first should a test end early; the dialog refers
    // to the selection held there.
    std::unique_ptr<CResultDlg> m_pDlg;
    HWND m_hDlg = nullptr;
    bool m_bShowCuts = false; // "Show cuts" as the settings hand it to the dialog
};

// ---------------------------------------------------------------------------------------
// Template 133

// One item of a DLGTEMPLATEEX resource as windres wrote it.
struct TemplateItem {
    // Positions and sizes are kept in dialog units, as the resource has them. A control without an
    // id of its own is stored as 0xFFFFFFFF and becomes -1 in nId.
    DWORD dwStyle = 0;
    DWORD dwExStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    int nId = 0;
    std::wstring className; // the predefined classes by name: Button, Static, ComboBox ...
    std::wstring text;
};

struct DialogTemplate {
    DWORD dwStyle = 0;
    DWORD dwExStyle = 0;
    short cx = 0, cy = 0;
    std::wstring title;
    WORD nPointSize = 0;
    std::wstring typeface;
    std::vector<TemplateItem> items;
};

// Reads the extended template of the program's resources; an empty title when it is missing
// or not an extended template.
class CTemplateReader {
public:
    // The reader walks through the resource in place and copies nothing but the fields it keeps.
    // m_p stays null when a step of the lookup fails, which Read turns into an empty template.
    explicit CTemplateReader(int nId) {
        const HMODULE hModule = GetModuleHandleW(nullptr);
        const HRSRC hFound = FindResourceW(hModule, MAKEINTRESOURCEW(nId), RT_DIALOG);
        const HGLOBAL hLoaded = hFound != nullptr ? LoadResource(hModule, hFound) : nullptr;
        m_p = hLoaded != nullptr ? static_cast<const BYTE*>(LockResource(hLoaded)) : nullptr;
        m_pEnd = m_p != nullptr ? m_p + SizeofResource(hModule, hFound) : nullptr;
    }

    DialogTemplate Read() {
        DialogTemplate dialog;
        // An extended template starts with version 1 and the signature 0xFFFF; the older form
        // starts with its style instead. The comparisons run left to right, so m_p stands behind
        // both words when they match.
        if (m_p == nullptr || Word() != 1 || Word() != 0xFFFF) {
            return dialog;
        }
        // From here on the reads must follow the DLGTEMPLATEEX layout field by field. Each call
        // moves m_p, so a value of no interest still has to be read, or the fields after it would
        // be taken from the wrong place.
        Dword(); // help id
        dialog.dwExStyle = Dword();
        dialog.dwStyle = Dword();
        const WORD nItems = Word();
        Short();
        Short();
        dialog.cx = Short();
        dialog.cy = Short();
        SzOrOrd(); // menu
        SzOrOrd(); // class
        dialog.title = SzOrOrd();
        // The font fields are present just when DS_SETFONT is set. Reading them without it would
        // swallow the start of the first item.
        if ((dialog.dwStyle & DS_SETFONT) != 0) {
            dialog.nPointSize = Word();
            Word(); // weight
            // Italic and character set are one byte each and are skipped together as one word.
            Word(); // italic, charset
            dialog.typeface = SzOrOrd();
        }
        for (WORD n = 0; n < nItems && m_p < m_pEnd; ++n) {
            // Items start on a 4-byte boundary, while the strings before them may end on any even
            // address.
            Align();
            TemplateItem item;
            Dword(); // help id
            item.dwExStyle = Dword();
            item.dwStyle = Dword();
            item.x = Short();
            item.y = Short();
            item.cx = Short();
            item.cy = Short();
            item.nId = static_cast<int>(Dword());
            item.className = SzOrOrd();
            item.text = SzOrOrd();
            // The count is followed by that many bytes of creation data. In an assignment the
            // right side is evaluated first since C++17, so Word has already moved m_p past the
            // count when the bytes are added.
            m_p += Word(); // creation data
            dialog.items.push_back(item);
        }
        return dialog;
    }

private:
    WORD Word() {
        WORD value = 0;
        // memcpy reads the two bytes whatever their address, without relying on alignment.
        std::memcpy(&value, m_p, sizeof(value));
        m_p += sizeof(value);
        return value;
    }
    short Short() { return static_cast<short>(Word()); }
    DWORD Dword() {
        // The low word comes first. It is read in a statement of its own because the operands of |
        // have no fixed order, and both reads move m_p.
        const WORD low = Word();
        return static_cast<DWORD>(low) | static_cast<DWORD>(Word()) << 16;
    }
    void Align() {
        // With a remainder of 2 the pointer moves on by 2; with 0 the outer % 4 turns 4 into 0 and
        // it stays. The address itself is used, which matches the template's own boundaries as
        // long as the resource starts on a multiple of 4.
        const auto offset = reinterpret_cast<std::uintptr_t>(m_p);
        m_p += (4 - offset % 4) % 4;
    }
    // A string, or an ordinal: the predefined control classes by name, others as "#n".
    std::wstring SzOrOrd() {
        // The first word decides: 0 is an empty entry, 0xFFFF announces an ordinal in the next
        // word, and anything else is already the first character of a string. In each case m_p
        // ends up behind the entry, the terminator included.
        const WORD first = Word();
        if (first == 0) {
            return {};
        }
        if (first == 0xFFFF) {
            const WORD ordinal = Word();
            switch (ordinal) {
            case 0x80:
                return L"Button";
            case 0x81:
                return L"Edit";
            case 0x82:
                return L"Static";
            case 0x83:
                return L"ListBox";
            case 0x84:
                return L"ScrollBar";
            case 0x85:
                return L"ComboBox";
            default:
                return L"#" + std::to_wstring(ordinal);
            }
        }
        std::wstring text(1, static_cast<wchar_t>(first));
        for (WORD ch = Word(); ch != 0; ch = Word()) {
            text.push_back(static_cast<wchar_t>(ch));
        }
        return text;
    }

    const BYTE* m_p = nullptr;
    const BYTE* m_pEnd = nullptr;
};

struct ExpectedItem {
    int nId;
    const wchar_t* pszClass;
    // dwType is compared after masking with dwMask, so a bit in the mask that is missing from
    // dwType has to be clear. The combos use this: CBS_SORT is in their mask but not in their
    // type, so a sorted list fails. dwOther can only demand bits.
    DWORD dwType;  // the style bits of the control type (BS_TYPEMASK, SS_TYPEMASK, combo)
    DWORD dwMask;  // which bits dwType is
    DWORD dwOther; // further bits that must be set
    const wchar_t* pszText;
    short x, y, cx, cy;
};

TEST(ResultTemplate, IsTheViewResultDialog) {
    const DialogTemplate dialog = CTemplateReader(IDD_RESULT).Read();
    EXPECT_EQ(Narrow(dialog.title), "View result");
    const DWORD dwFrame = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    EXPECT_EQ(dialog.dwStyle & dwFrame, dwFrame) << Hex(dialog.dwStyle);
    EXPECT_EQ(dialog.dwStyle & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0u);
    EXPECT_EQ(dialog.dwExStyle, DWORD{WS_EX_TOOLWINDOW});
    EXPECT_EQ(dialog.cx, 358);
    EXPECT_EQ(dialog.cy, 298);
    EXPECT_EQ(dialog.nPointSize, 8);
    EXPECT_EQ(Narrow(dialog.typeface), "MS Sans Serif");

    constexpr DWORD kCombo = 0x3; // CBS_SIMPLE, CBS_DROPDOWN, CBS_DROPDOWNLIST
    const ExpectedItem expected[] = {
        {-1, L"Static", SS_ETCHEDVERT, SS_TYPEMASK, 0, L"", 265, 7, 1, 284},
        {-1, L"Static", SS_LEFT, SS_TYPEMASK, 0, L"&Solution", 273, 15, 26, 8},
        {IDC_SOLUTION, L"ComboBox", CBS_DROPDOWNLIST, kCombo | CBS_SORT, WS_VSCROLL, L"", 310, 13,
         41, 83},
        {-1, L"Static", SS_LEFT, SS_TYPEMASK, 0, L"&Pane", 273, 32, 20, 9},
        {IDC_PANE, L"ComboBox", CBS_DROPDOWNLIST, kCombo | CBS_SORT, WS_VSCROLL, L"", 310, 30, 41,
         113},
        // The stock kind of the pane shown, under its combo.
        {IDC_PANE_STOCK, L"Static", SS_LEFT, SS_TYPEMASK, SS_NOPREFIX | SS_ENDELLIPSIS, L"", 273,
         44, 80, 8},
        {IDC_SHOW_ORDER, L"Button", BS_AUTOCHECKBOX, BS_TYPEMASK, 0, L"Show &order", 273, 53, 60,
         11},
        {IDC_SHOW_DIMENSION, L"Button", BS_AUTOCHECKBOX, BS_TYPEMASK, 0, L"Show &dimension", 273,
         68, 66, 12},
        {IDC_SHOW_CUTS, L"Button", BS_AUTOCHECKBOX, BS_TYPEMASK, 0, L"Show &cuts", 273, 83, 60, 11},
        {IDC_FIGURES, L"Static", SS_LEFT, SS_TYPEMASK, 0, L"", 273, 100, 80, 120},
        {IDC_PRINT_PART_LIST, L"Button", BS_AUTOCHECKBOX, BS_TYPEMASK, 0, L"Print partlist too",
         277, 230, 64, 10},
        {IDC_PRINT_THIS_PANE, L"Button", BS_PUSHBUTTON, BS_TYPEMASK, 0, L"&Print this pane", 277,
         243, 63, 14},
        {IDC_PRINT_EACH_PANE, L"Button", BS_PUSHBUTTON, BS_TYPEMASK, 0, L"Print &each pane", 277,
         260, 63, 14},
        {IDCANCEL, L"Button", BS_PUSHBUTTON, BS_TYPEMASK, 0, L"&Close", 277, 277, 63, 14},
    };
    ASSERT_EQ(dialog.items.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const ExpectedItem& want = expected[i];
        const TemplateItem& item = dialog.items[i];
        SCOPED_TRACE(Narrow(want.pszText) + " " + std::to_string(want.nId));
        EXPECT_EQ(item.nId, want.nId);
        // Named in the script, a class is a string (windres writes it in capitals), else
        // the ordinal of the predefined class.
        EXPECT_EQ(_wcsicmp(item.className.c_str(), want.pszClass), 0) << Narrow(item.className);
        EXPECT_EQ(Narrow(item.text), Narrow(want.pszText));
        EXPECT_EQ(item.dwStyle & want.dwMask, want.dwType) << Hex(item.dwStyle);
        EXPECT_EQ(item.dwStyle & want.dwOther, want.dwOther) << Hex(item.dwStyle);
        EXPECT_NE(item.dwStyle & WS_VISIBLE, 0u);
        EXPECT_EQ(item.x, want.x);
        EXPECT_EQ(item.y, want.y);
        EXPECT_EQ(item.cx, want.cx);
        EXPECT_EQ(item.cy, want.cy);
    }
}

// The dialog made from it: MS Sans Serif 8 gives the client size, and every control stands
// at its dialog units.
TEST_F(ResultDlgTest, ControlsStandAtTheirDialogUnits) {
    Load(DecimalJob());
    Open();
    wchar_t caption[64]{};
    GetWindowTextW(m_hDlg, caption, 64);
    EXPECT_STREQ(caption, L"View result");
    const auto dwExStyle = static_cast<DWORD>(GetWindowLongPtrW(m_hDlg, GWL_EXSTYLE));
    EXPECT_NE(dwExStyle & WS_EX_TOOLWINDOW, 0u) << Hex(dwExStyle);
    // Width and height stand in right and bottom with the origin at 0, so the mapped rectangle
    // compares directly with the client area. With base units of 6 x 13 it is 537 x 484 pixels.
    RECT size{0, 0, 358, 298};
    MapDialogRect(m_hDlg, &size);
    RECT client{};
    GetClientRect(m_hDlg, &client);
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);
    // The drawing, 355 pixels from x = 20, ends left of the etched line.
    RECT line{265, 7, 1, 284};
    MapDialogRect(m_hDlg, &line);
    // With those base units the drawing ends at 20 + 355 = 375 and the line starts at 398.
    EXPECT_LT(lumisect::kLayoutLeft + lumisect::kLayoutWidth, line.left);

    const DialogTemplate dialog = CTemplateReader(IDD_RESULT).Read();
    // The expected places come from the template and the actual ones from the windows, matched by
    // order. The ids alone would not do, since several static controls share -1.
    HWND hChild = GetWindow(m_hDlg, GW_CHILD);
    for (const TemplateItem& item : dialog.items) {
        SCOPED_TRACE(Narrow(item.text) + " " + std::to_string(item.nId));
        ASSERT_NE(hChild, nullptr) << "fewer controls than the template has";
        EXPECT_EQ(GetDlgCtrlID(hChild), item.nId);
        RECT units{item.x, item.y, item.cx, item.cy};
        MapDialogRect(m_hDlg, &units);
        RECT actual{};
        GetWindowRect(hChild, &actual);
        MapWindowPoints(nullptr, m_hDlg, reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(actual.left, units.left);
        EXPECT_EQ(actual.top, units.top);
        EXPECT_EQ(actual.right - actual.left, units.right);
        // A drop-down list is as high as its selection field, and the etched line has an
        // edge of its own: their heights are the template's business.
        if (_wcsicmp(item.className.c_str(), L"ComboBox") != 0 &&
            (item.dwStyle & SS_TYPEMASK) != SS_ETCHEDVERT) {
            EXPECT_EQ(actual.bottom - actual.top, units.bottom);
        }
        hChild = GetWindow(hChild, GW_HWNDNEXT);
    }
    EXPECT_EQ(hChild, nullptr) << "more controls than the template has";
}

// ---------------------------------------------------------------------------------------
// Opening

TEST_F(ResultDlgTest, OpensOnPlanOnePaneOneWithTheOrderNumbersShown) {
    Load(DecimalJob());
    // The job's own figures are checked first, so that a change in the optimizer shows up here and
    // not as a puzzling list of plans.
    ASSERT_EQ(m_state.solutionCount, 32);
    ASSERT_EQ(m_state.bestPaneCount, 2);
    Open();

    // Not sorted: "10" comes after "9", not after "1".
    std::vector<std::wstring> plans;
    for (int n = 1; n <= 32; ++n) {
        plans.push_back(std::to_wstring(n));
    }
    EXPECT_EQ(ComboItems(IDC_SOLUTION), plans);
    EXPECT_EQ(ComboItems(IDC_PANE), (std::vector<std::wstring>{L"1", L"2"}));
    // The combo index and the selection count differently for panes: index 0 is pane 1. For plans
    // both count from 0.
    EXPECT_EQ(Selected(IDC_SOLUTION), 0);
    EXPECT_EQ(Selected(IDC_PANE), 0);
    EXPECT_TRUE(IsChecked(IDC_SHOW_ORDER));
    EXPECT_FALSE(IsChecked(IDC_SHOW_DIMENSION));
    EXPECT_FALSE(IsChecked(IDC_PRINT_PART_LIST));
    EXPECT_EQ(m_data.resultSelection.currentSolution, 0);
    EXPECT_EQ(m_data.resultSelection.currentPane, 1);

    // 430 / 1600 is the smaller scale: the pane is 268 x 430 pixels.
    EXPECT_DOUBLE_EQ(m_pDlg->GetScale(), 430.0 / 1600.0);
    const HDC hMemory = m_pDlg->GetMemoryDC();
    ASSERT_NE(hMemory, nullptr);
    BITMAP bitmap{};
    // Asks the memory device context for the bitmap selected into it, which gives the size without
    // the dialog having to expose the handle.
    ASSERT_NE(GetObjectW(GetCurrentObject(hMemory, OBJ_BITMAP), sizeof(bitmap), &bitmap), 0);
    EXPECT_EQ(bitmap.bmWidth, 355);
    EXPECT_EQ(bitmap.bmHeight, 430);
    const HDC hScreen = GetDC(nullptr);
    // The bitmap has the screen's colour depth, as one made compatible with the screen does.
    EXPECT_EQ(bitmap.bmBitsPixel, GetDeviceCaps(hScreen, BITSPIXEL));
    ReleaseDC(nullptr, hScreen);
}

TEST_F(ResultDlgTest, TwelvePlansListInNumericOrder) {
    lumisect::test::Calculation calculation = DecimalJob();
    // Twelve entries are enough to show sorting by text. That would give 1, 10, 11, 12, 2 and so
    // on, with "10" at index 1, "7" at index 9 and "9" at index 11.
    calculation.solutions.resize(12);
    Load(calculation);
    Open();
    const std::vector<std::wstring> items = ComboItems(IDC_SOLUTION);
    ASSERT_EQ(items.size(), 12u);
    EXPECT_EQ(items[1], L"2");
    EXPECT_EQ(items[9], L"10");
    EXPECT_EQ(items[11], L"12");
}

TEST_F(ResultDlgTest, EnterLeavesTheDialogOpenAndCloseEndsIt) {
    Load(DecimalJob());
    Open();
    SetFocus(Item(IDC_SHOW_ORDER));
    // Through the dialog's own keyboard handling, as a key press arrives.
    PostMessageW(Item(IDC_SHOW_ORDER), WM_KEYDOWN, VK_RETURN, 1);
    PumpWaitingMessages();
    // IDOK is what the dialog manager sends for Enter when the dialog has no default button. It is
    // sent directly as well, so the test does not rest on the keyboard path alone.
    SendMessageW(m_hDlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    PumpWaitingMessages();
    EXPECT_TRUE(m_pDlg->IsWindow());

    SendMessageW(Item(IDCANCEL), BM_CLICK, 0, 0);
    PumpWaitingMessages();
    EXPECT_FALSE(m_pDlg->IsWindow());
}

// ---------------------------------------------------------------------------------------
// The drawing

TEST_F(ResultDlgTest, BitmapShowsPartsScrapsAndSawCutsWhereTheGeometryPutsThem) {
    Load(DecimalJob());
    Open();
    // The first flag stands for the order numbers, the second for the dimensions. This is the
    // state the dialog opens in.
    const ExpectedDrawing expected = ExpectNow({true, false, DimensionFormat::Decimal});
    ASSERT_EQ(expected.area, (RectEdges{0, 0, 268, 430}));
    const CPixels pixels = Bitmap();
    ASSERT_FALSE(pixels.Empty());
    const int nLabelPixels = CheckDrawing(pixels, expected);
    EXPECT_GT(nLabelPixels, 0) << "no order number drawn";

    // Each kind of pixel is there: the saw cut's grey between the pieces, white parts, black
    // scraps and the red outlines.
    int nParts = 0;
    int nScraps = 0;
    for (const LayoutPiece& piece : expected.pieces) {
        // The inner pixel in the lower left corner, just within the outline and far from the order
        // number in the middle, so a part must show its plain fill there.
        const int x = piece.rect.left + 1;
        const int y = piece.rect.bottom - 2;
        if (piece.kind == PieceKind::Part) {
            ++nParts;
            EXPECT_EQ(pixels.At(x, y), DibColour(lumisect::kPartFillColour));
        } else {
            ++nScraps;
        }
        EXPECT_EQ(pixels.At(piece.rect.left, piece.rect.top), DibColour(lumisect::kOutlineColour));
    }
    EXPECT_GT(nParts, 0);
    EXPECT_GT(nScraps, 0);
    // The saw cut of 10 at 0.26875 pixels a unit is 2 or 3 pixels wide right of the first
    // part; the first part is placed at the origin.
    const LayoutPiece& first = expected.pieces.front();
    // rect.right is exclusive, so this column is the first one beyond the part's outline. Five
    // rows down it is clear of the corner.
    EXPECT_EQ(pixels.At(first.rect.right, first.rect.top + 5), DibColour(lumisect::kSawCutColour));
}

TEST_F(ResultDlgTest, OrderNumbersStandInTheMiddleAndGoWhenSwitchedOff) {
    Load(DecimalJob());
    Open();
    const ExpectedDrawing expected = ExpectNow({true, false, DimensionFormat::Decimal});
    const CPixels pixels = Bitmap();
    const std::uint32_t black = DibColour(lumisect::kOrderTextColour);
    for (const LayoutPiece& piece : expected.pieces) {
        if (piece.kind != PieceKind::Part) {
            continue;
        }
        const std::string text = std::to_string(piece.order);
        SCOPED_TRACE("part " + text);
        const SIZE size = TextSize(text);
        // The box is worked out from the measured text and the piece, independently of the pixels.
        // Any black found inside the outline of a white part must be the ink of its number and has
        // to lie in that box.
        const RectEdges box =
            lumisect::PlaceLabel(piece.rect, lumisect::LabelPlace::Centre, size.cx, size.cy)
                .visible;
        int nInside = 0;
        int nOutside = 0;
        for (int y = piece.rect.top + 1; y < piece.rect.bottom - 1; ++y) {
            for (int x = piece.rect.left + 1; x < piece.rect.right - 1; ++x) {
                if (pixels.At(x, y) == black) {
                    // The conditional picks one of the two counters, and the increment applies to
                    // the one picked.
                    ++(lumisect::Contains(box, x, y) ? nInside : nOutside);
                }
            }
        }
        EXPECT_GT(nInside, 0) << "no dark pixel in the label box";
        EXPECT_EQ(nOutside, 0) << "dark pixels outside the label box";
    }

    ClickCheckBox(IDC_SHOW_ORDER);
    EXPECT_FALSE(IsChecked(IDC_SHOW_ORDER));
    // Zero label pixels, together with the check of each pixel, means that the numbers are gone
    // and the fill is restored beneath them.
    EXPECT_EQ(CheckDrawing(Bitmap(), ExpectNow({false, false, DimensionFormat::Decimal})), 0)
        << "labels left with both boxes unchecked";

    ClickCheckBox(IDC_SHOW_ORDER);
    EXPECT_GT(CheckDrawing(Bitmap(), ExpectNow({true, false, DimensionFormat::Decimal})), 0);
}

// The ink of the dimension labels inside every piece, against DrawText's own rendering of
// the texts the display format gives: only the right texts at the right places match.
void ExpectDimensionLabels(const CPixels& pixels, const ExpectedDrawing& drawing,
                           DimensionFormat format, bool bMustMatch) {
    // Draws the expected texts on a canvas of the same size, without pieces. Pixels can match only
    // if the dialog draws with the font this canvas has.
    const CDibCanvas canvas(lumisect::kLayoutWidth, lumisect::kLayoutHeight);
    const HDC hDC = canvas.Get();
    const RECT all{0, 0, lumisect::kLayoutWidth, lumisect::kLayoutHeight};
    FillRect(hDC, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(hDC, TRANSPARENT);
    SetTextColor(hDC, RGB(0, 0, 0));
    for (const LayoutPiece& piece : drawing.pieces) {
        RECT rect{piece.rect.left, piece.rect.top, piece.rect.right, piece.rect.bottom};
        const std::wstring horizontal =
            Widen(lumisect::DimensionLabel(piece.extents.horizontal, format));
        const std::wstring vertical =
            Widen(lumisect::DimensionLabel(piece.extents.vertical, format));
        // The horizontal extent goes to the middle of the top edge and the vertical one to the
        // middle of the left edge, both unturned.
        DrawTextW(hDC, horizontal.c_str(), -1, &rect, DT_SINGLELINE | DT_TOP | DT_CENTER);
        DrawTextW(hDC, vertical.c_str(), -1, &rect, DT_SINGLELINE | DT_LEFT | DT_VCENTER);
    }
    const CPixels reference(hDC, 0, 0, lumisect::kLayoutWidth, lumisect::kLayoutHeight);

    const std::vector<int> owners = Owners(drawing.pieces, drawing.area);
    const std::uint32_t ink = DibColour(lumisect::kDimensionTextColour);
    int nDiffering = 0;
    int nInk = 0;
    for (int y = 0; y < drawing.area.bottom; ++y) {
        for (int x = 0; x < drawing.area.right; ++x) {
            const int nOwner = owners[static_cast<std::size_t>(y * drawing.area.right + x)];
            // Saw cuts and outlines are left out because the reference has neither. Only the
            // inside of the pieces can be compared one to one.
            if (nOwner < 0 ||
                OnOutline(drawing.pieces[static_cast<std::size_t>(nOwner)].rect, x, y)) {
                continue;
            }
            const bool bDrawn = pixels.At(x, y) == ink;
            // The reference is black on white, so 0 is ink there, whatever colour the dialog uses
            // for its own. A pixel counts as differing when just one of the two has ink, so
            // missing and surplus ink both show.
            const bool bReference = reference.At(x, y) == 0;
            nInk += bDrawn ? 1 : 0;
            nDiffering += bDrawn != bReference ? 1 : 0;
        }
    }
    EXPECT_GT(nInk, 0) << "no dimension label drawn";
    // With bMustMatch false a difference is demanded. That proves the comparison can tell the two
    // display formats apart and does not pass for just any text.
    if (bMustMatch) {
        EXPECT_EQ(nDiffering, 0) << "label pixels unlike DrawText's of the expected texts";
    } else {
        EXPECT_GT(nDiffering, 0) << "the labels read the same in the other format";
    }
}

TEST_F(ResultDlgTest, DimensionLabelsInDecimalForm) {
    Load(DecimalJob());
    Open();
    // The order numbers are switched off first, since their ink could cover that of the dimension
    // labels.
    ClickCheckBox(IDC_SHOW_ORDER);
    ClickCheckBox(IDC_SHOW_DIMENSION);
    ASSERT_TRUE(IsChecked(IDC_SHOW_DIMENSION));
    const ExpectedDrawing expected = ExpectNow({false, true, DimensionFormat::Decimal});
    const CPixels pixels = Bitmap();
    EXPECT_GT(CheckDrawing(pixels, expected), 0);
    ExpectDimensionLabels(pixels, expected, DimensionFormat::Decimal, true);

    // Labels and order numbers together, then neither: outlined rectangles only.
    ClickCheckBox(IDC_SHOW_ORDER);
    EXPECT_GT(CheckDrawing(Bitmap(), ExpectNow({true, true, DimensionFormat::Decimal})), 0);
    ClickCheckBox(IDC_SHOW_ORDER);
    ClickCheckBox(IDC_SHOW_DIMENSION);
    EXPECT_EQ(CheckDrawing(Bitmap(), ExpectNow({false, false, DimensionFormat::Decimal})), 0);
}

TEST_F(ResultDlgTest, DimensionLabelsInFractionalInches) {
    Load(FractionalJob());
    // Has to be set before Open, as the dialog receives the format in its constructor.
    m_data.dimensionFormat = DimensionFormat::Fractional;
    Open();
    ClickCheckBox(IDC_SHOW_ORDER);
    ClickCheckBox(IDC_SHOW_DIMENSION);
    const ExpectedDrawing expected = ExpectNow({false, true, DimensionFormat::Fractional});
    const CPixels pixels = Bitmap();
    EXPECT_GT(CheckDrawing(pixels, expected), 0);
    ExpectDimensionLabels(pixels, expected, DimensionFormat::Fractional, true);
    // And not the decimal texts of the same sizes ("24.5" against "24\" 1/2").
    ExpectDimensionLabels(pixels, expected, DimensionFormat::Decimal, false);
}

// ---------------------------------------------------------------------------------------
// Selection

TEST_F(ResultDlgTest, PickingAPlanOrAPaneRedrawsItAndKeepsTheOther) {
    Load(DecimalJob());
    Open();
    const lumisect::LabelOptions labels{true, false, DimensionFormat::Decimal};
    const CPixels planOnePaneOne = Bitmap();

    // Paints what is still pending, so that the update region found after the pick stems from the
    // pick alone.
    UpdateWindow(m_hDlg);
    // Index 1 is pane 2.
    Choose(IDC_PANE, 1);
    EXPECT_EQ(m_data.resultSelection.currentPane, 2);
    EXPECT_EQ(m_data.resultSelection.currentSolution, 0);
    // Invalidated whole, to be painted by the next WM_PAINT.
    RECT update{};
    // FALSE asks for the region without erasing the background. The region must still be there at
    // this point, so no messages may be pumped between the pick and this call.
    EXPECT_TRUE(GetUpdateRect(m_hDlg, &update, FALSE));
    RECT client{};
    GetClientRect(m_hDlg, &client);
    EXPECT_TRUE(EqualRect(&update, &client));
    // Read before the window is painted: the pick redraws the memory bitmap at once, and WM_PAINT
    // merely copies it later.
    const CPixels planOnePaneTwo = Bitmap();
    CheckDrawing(planOnePaneTwo, Expect(m_data, m_pDlg->GetScale(), 0, 2, labels));
    EXPECT_FALSE(planOnePaneTwo == planOnePaneOne);

    UpdateWindow(m_hDlg);
    Choose(IDC_SOLUTION, 5);
    EXPECT_EQ(m_data.resultSelection.currentSolution, 5);
    EXPECT_EQ(m_data.resultSelection.currentPane, 2) << "the pane stays";
    EXPECT_EQ(Selected(IDC_PANE), 1);
    EXPECT_TRUE(GetUpdateRect(m_hDlg, &update, FALSE));
    CheckDrawing(Bitmap(), Expect(m_data, m_pDlg->GetScale(), 5, 2, labels));

    Choose(IDC_SOLUTION, 0);
    Choose(IDC_PANE, 0);
    EXPECT_EQ(m_data.resultSelection.currentSolution, 0);
    EXPECT_EQ(m_data.resultSelection.currentPane, 1);
    // Returning to the first choice must give the same pixels over the whole bitmap, so nothing of
    // the other panes may be left behind, not even beside the pane.
    EXPECT_TRUE(Bitmap() == planOnePaneOne);
}

TEST_F(ResultDlgTest, OpensOnTheProcessSelectionByPrefixSearch) {
    Load(DecimalJob());
    // Set after Load, which resets the selection, and before Open, which hands it to the dialog.
    m_data.resultSelection.currentSolution = 11; // "12"
    m_data.resultSelection.currentPane = 2;
    Open();
    EXPECT_EQ(Selected(IDC_SOLUTION), 11);
    EXPECT_EQ(Selected(IDC_PANE), 1);
    CheckDrawing(Bitmap(), ExpectNow({true, false, DimensionFormat::Decimal}));
}

// The dialog knows nothing of the process data: it offers the plans of the list it is given,
// the panes it is told of, and writes its picks to the selection it is given alone. A
// selection that names no plan of the list shows none and gives no tips.
TEST_F(ResultDlgTest, OffersTheListItIsGivenAndWritesOnlyItsOwnSelection) {
    lumisect::test::Calculation calculation = DecimalJob();
    calculation.solutions.resize(3);
    Load(calculation);
    g_process.resultSelection = ResultSelection{7, 3};
    ResultSelection selection{2, 2};
    m_pDlg = std::make_unique<CResultDlg>(m_data.job, m_data.solutions, DimensionFormat::Decimal,
                                          std::uint8_t{2}, selection);
    ASSERT_TRUE(m_pDlg->Create(nullptr));
    m_hDlg = m_pDlg->GetHwnd();
    EXPECT_EQ(ComboItems(IDC_SOLUTION), (std::vector<std::wstring>{L"1", L"2", L"3"}));
    EXPECT_EQ(ComboItems(IDC_PANE), (std::vector<std::wstring>{L"1", L"2"}));
    EXPECT_EQ(Selected(IDC_SOLUTION), 2);
    EXPECT_EQ(Selected(IDC_PANE), 1);
    CheckDrawing(Bitmap(),
                 Expect(m_data, m_pDlg->GetScale(), 2, 2, {true, false, DimensionFormat::Decimal}));

    Choose(IDC_SOLUTION, 0);
    Choose(IDC_PANE, 0);
    EXPECT_EQ(selection.currentSolution, 0);
    EXPECT_EQ(selection.currentPane, 1);
    EXPECT_EQ(m_data.resultSelection.currentSolution, 0) << "Load's selection, untouched";
    EXPECT_EQ(m_data.resultSelection.currentPane, 1);
    EXPECT_EQ(g_process.resultSelection.currentSolution, 7);
    EXPECT_EQ(g_process.resultSelection.currentPane, 3);

    // The list ends before plan 4.
    selection.currentSolution = 3;
    m_pDlg->DrawPane();
    EXPECT_EQ(m_pDlg->GetToolTip().GetToolCount(), 0);
    const lumisect::LabelOptions labels{true, false, DimensionFormat::Decimal};
    const RectEdges area = lumisect::PaneArea(m_data.job.MainPane().width,
                                              m_data.job.MainPane().height, m_pDlg->GetScale());
    EXPECT_EQ(CheckDrawing(Bitmap(), {{}, area, labels}), 0) << "only the grey";
    g_process.resultSelection = ResultSelection{};
}

// With no tooltip to be had the dialog says so and does not open; the selection stays.
TEST_F(ResultDlgTest, ATipWindowThatCannotBeMadeClosesTheDialogOutLoud) {
    Load(DecimalJob());
    m_data.resultSelection = ResultSelection{4, 2};
    // Both helpers are named locals, so they stay in force until the test ends and cover the
    // DoModal call below.
    const lumisect_test::CForeignTipClass foreign;
    ASSERT_TRUE(foreign.IsRegistered());
    const lumisect_test::CBoxWatcher watcher;
    CResultDlg dialog(m_data.job, m_data.solutions, m_data.dimensionFormat, m_state.bestPaneCount,
                      m_data.resultSelection);
    // -1 marks a dialog that could not be made, which sets it apart from one the user has closed.
    EXPECT_EQ(dialog.DoModal(nullptr), -1);
    EXPECT_FALSE(dialog.IsWindow());
    ASSERT_EQ(lumisect_test::g_boxes.size(), 1u);
    EXPECT_EQ(lumisect_test::g_boxes[0].caption, L"Lumisect");
    EXPECT_EQ(lumisect_test::g_boxes[0].text,
              L"The piece tips cannot be created. The result cannot be shown.");
    EXPECT_TRUE(lumisect_test::g_boxes[0].bStop);
    EXPECT_EQ(m_data.resultSelection.currentSolution, 4);
    EXPECT_EQ(m_data.resultSelection.currentPane, 2);
}

// ---------------------------------------------------------------------------------------
// Painting

TEST_F(ResultDlgTest, PaintCopiesTheWholeBitmapToTwentyTwenty) {
    Load(DecimalJob());
    Open();
    ClickCheckBox(IDC_SHOW_DIMENSION);
    InvalidateRect(m_hDlg, nullptr, TRUE);
    UpdateWindow(m_hDlg);
    PumpWaitingMessages();

    const RectEdges area = lumisect::PaneArea(m_data.job.MainPane().width,
                                              m_data.job.MainPane().height, m_pDlg->GetScale());
    const CPixels bitmap = Bitmap();
    RECT client{};
    GetClientRect(m_hDlg, &client);
    const HDC hClient = GetDC(m_hDlg);
    const CPixels screen(hClient, 0, 0, client.right, client.bottom);
    ReleaseDC(m_hDlg, hClient);
    ASSERT_FALSE(screen.Empty());

    int nDiffering = 0;
    for (int y = 0; y < lumisect::kLayoutHeight; ++y) {
        for (int x = 0; x < lumisect::kLayoutWidth; ++x) {
            nDiffering += screen.At(x + 20, y + 20) != bitmap.At(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(nDiffering, 0) << "the client area at (20, 20) differs from the bitmap";
    // Around the pane the dialog's own background: left of it and above it, outside the
    // bitmap, and right of the 268 pixels the pane is wide, where the bitmap holds it.
    const std::uint32_t face = DibColour(GetSysColor(COLOR_3DFACE));
    EXPECT_EQ(screen.At(10, 100), face);
    EXPECT_EQ(screen.At(100, 10), face);
    EXPECT_EQ(screen.At(20 + area.right + 2, 100), face);
    EXPECT_EQ(screen.At(20 + area.right, 20 + area.bottom - 1), face);
    EXPECT_EQ(bitmap.At(area.right + 2, 100), face);
}

// ---------------------------------------------------------------------------------------
// Piece tips

// An icon as drawn at its own size over magenta, to tell the part's from the scrap's.
std::vector<std::uint32_t> IconPixels(HICON hIcon) {
    // The backdrop shines through where the icon is transparent, so its shape counts as well as
    // its colours. Comparing pixels works across different handles for the same icon.
    const CDibCanvas canvas(32, 32, nullptr, 0xFF00FF);
    DrawIconEx(canvas.Get(), 0, 0, hIcon, 32, 32, 0, nullptr, DI_NORMAL);
    return std::vector<std::uint32_t>(canvas.Bits(), canvas.Bits() + canvas.PixelCount());
}

std::vector<std::uint32_t> ResourceIconPixels(UINT nId) {
    // Sizes of 0 without LR_DEFAULTSIZE load the icon at its own size. Without LR_SHARED the
    // handle belongs to the caller, hence the DestroyIcon below.
    const auto hIcon = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(nId), IMAGE_ICON, 0, 0, 0));
    EXPECT_NE(hIcon, nullptr) << nId;
    std::vector<std::uint32_t> pixels = IconPixels(hIcon);
    DestroyIcon(hIcon);
    return pixels;
}

// The tips of the shown pane: one per drawn piece in drawing order, over the piece's
// rectangle where the dialog shows it, with the piece's text and icon.
void CheckPieceTips(CRichToolTip& tip, HWND hDlg, const ExpectedDrawing& expected,
                    DimensionFormat format) {
    const std::vector<std::uint32_t> part = ResourceIconPixels(IDI_PIECE_PART);
    const std::vector<std::uint32_t> scrap = ResourceIconPixels(IDI_PIECE_SCRAP);
    // Were the two icons to look the same, the comparison per piece below would prove nothing.
    ASSERT_NE(part, scrap);
    ASSERT_EQ(tip.GetToolCount(), static_cast<int>(expected.pieces.size()));
    for (std::size_t n = 0; n < expected.pieces.size(); ++n) {
        const LayoutPiece& piece = expected.pieces[n];
        TipTool tool;
        ASSERT_TRUE(tip.GetToolRecord(static_cast<int>(n), tool));
        EXPECT_EQ(tool.hWnd, hDlg);
        // The tips use client coordinates of the dialog, the pieces those of the pane. The drawing
        // starts at (20, 20), so both corners move by 20.
        EXPECT_EQ(tool.rect.left, piece.rect.left + 20) << n;
        EXPECT_EQ(tool.rect.top, piece.rect.top + 20) << n;
        EXPECT_EQ(tool.rect.right, piece.rect.right + 20) << n;
        EXPECT_EQ(tool.rect.bottom, piece.rect.bottom + 20) << n;
        EXPECT_EQ(tool.text, Widen(lumisect::PieceTipText(piece, format))) << n;
        EXPECT_EQ(IconPixels(tool.hIcon), piece.kind == PieceKind::Part ? part : scrap) << n;
    }
}

TEST_F(ResultDlgTest, EveryDrawnPieceHasItsTipAndARedrawReplacesThem) {
    Load(DecimalJob());
    Open();
    const lumisect::LabelOptions labels{true, false, DimensionFormat::Decimal};
    CRichToolTip& tip = m_pDlg->GetToolTip();
    ASSERT_NE(tip.GetHwnd(), nullptr);
    CheckPieceTips(tip, m_hDlg, ExpectNow(labels), DimensionFormat::Decimal);

    // The reference obtained above stays in use across redraws; the tools in it are replaced, not
    // the tooltip itself.
    Choose(IDC_PANE, 1);
    CheckPieceTips(tip, m_hDlg, ExpectNow(labels), DimensionFormat::Decimal);
    // Labels switched off redraw too, and the tips stay one per piece.
    ClickCheckBox(IDC_SHOW_ORDER);
    const ExpectedDrawing unlabelled = ExpectNow({false, false, DimensionFormat::Decimal});
    CheckPieceTips(tip, m_hDlg, unlabelled, DimensionFormat::Decimal);

    // Over a piece its own tip answers (the first drawn where two share an edge), over the
    // saw cuts none.
    UpdateWindow(m_hDlg);
    const std::vector<int> owners = Owners(unlabelled.pieces, unlabelled.area);
    bool bSawCut = false;
    // Looks for the first pixel without a piece, row by row. The flag in both loop conditions ends
    // the search after one check.
    for (int y = 0; y < unlabelled.area.bottom && !bSawCut; ++y) {
        for (int x = 0; x < unlabelled.area.right && !bSawCut; ++x) {
            if (owners[static_cast<std::size_t>(y * unlabelled.area.right + x)] < 0) {
                EXPECT_EQ(tip.FindToolAtPoint({x + 20, y + 20}), -1) << x << "," << y;
                bSawCut = true;
            }
        }
    }
    EXPECT_TRUE(bSawCut);
    for (std::size_t n = 0; n < unlabelled.pieces.size(); ++n) {
        const RectEdges& rect = unlabelled.pieces[n].rect;
        const POINT centre{(rect.left + rect.right) / 2 + 20, (rect.top + rect.bottom) / 2 + 20};
        // The tool's index equals the piece's index because no cut lines are shown; with them,
        // their tips come first.
        EXPECT_EQ(tip.FindToolAtPoint(centre), static_cast<int>(n));
    }
    EXPECT_EQ(tip.FindToolAtPoint({10, 10}), -1) << "outside the drawn pane";
}

// Parts of 5 x 5 on a main pane of 10000 x 10000 are a fifth of a pixel wide on screen.
// Their tips still answer over a pixel of their own, and only there: the scraps keep their
// tips, and beside the drawing no tip answers.
TEST_F(ResultDlgTest, APieceNarrowerThanAPixelTakesOverNoOtherTip) {
    // The scale is the smaller of 355 / 10000 and 430 / 10000, so 0.0355, and 5 units come to
    // 0.1775 of a pixel.
    Load(lumisect::test::Calculate(10000, 10000, 0, {{5, 5, false}, {5, 5, false}}));
    Open();
    const ExpectedDrawing drawing = ExpectNow({true, false, DimensionFormat::Decimal});
    CRichToolTip& tip = m_pDlg->GetToolTip();
    for (int n = 0; n < tip.GetToolCount(); ++n) {
        TipTool tool;
        ASSERT_TRUE(tip.GetToolRecord(n, tool));
        // In the geometry such a piece has equal left and right edges, and an empty rectangle
        // could not be hit by a point. The tip's rectangle therefore must not be empty, even where
        // the piece's is.
        EXPECT_FALSE(IsRectEmpty(&tool.rect)) << n;
    }
    // The text of the tip that answers at a client point; empty when none does.
    const auto tipAt = [&](POINT point) {
        TipTool tool;
        // FindToolAtPoint gives -1 when no tip is there; GetToolRecord then reports no record and
        // the text stays empty.
        return tip.GetToolRecord(tip.FindToolAtPoint(point), tool) ? tool.text : L"";
    };
    int nParts = 0;
    int nScraps = 0;
    for (const LayoutPiece& piece : drawing.pieces) {
        const RectEdges& rect = piece.rect;
        const std::wstring text = Widen(lumisect::PieceTipText(piece, DimensionFormat::Decimal));
        if (piece.kind == PieceKind::Part) {
            ++nParts;
            EXPECT_EQ(rect.left, rect.right) << "the part is to be under a pixel wide";
            continue;
        }
        // The scrap beside the parts is under a pixel wide as well, and shares its one
        // pixel with the big scrap drawn before it.
        if (rect.left == rect.right) {
            continue;
        }
        ++nScraps;
        const POINT centre{(rect.left + rect.right) / 2 + 20, (rect.top + rect.bottom) / 2 + 20};
        // Checks the text and not the index, so that a widened tip of a tiny part answering in the
        // middle of a scrap would be seen.
        EXPECT_EQ(tipAt(centre), text) << piece.index;
    }
    EXPECT_EQ(nParts, 2);
    EXPECT_GE(nScraps, 1);
    RECT line{265, 150, 1, 1}; // on the dialog right of the etched line, off every control
    MapDialogRect(m_hDlg, &line);
    EXPECT_EQ(tipAt({line.left + 3, line.top}), L"") << "right of the line";
    EXPECT_EQ(tipAt({10, 10}), L"") << "outside the drawn pane";
}

TEST_F(ResultDlgTest, ATurnedPartsTipGivesItsEnteredHeightAsWidth) {
    Load(DecimalJob());
    // The first plan and pane with a part placed turned.
    const lumisect::Placement* pTurned = nullptr;
    for (std::size_t s = 0; s < m_data.solutions.size() && pTurned == nullptr; ++s) {
        for (const lumisect::Placement& placement : m_data.solutions[s].placements) {
            const auto index = static_cast<std::size_t>(placement.order - 1);
            if (placement.asEntered == 0 &&
                m_data.job.Parts()[index].width != m_data.job.Parts()[index].height) {
                pTurned = &placement;
                m_data.resultSelection.currentSolution = static_cast<std::int16_t>(s);
                m_data.resultSelection.currentPane = placement.pane;
                break;
            }
        }
    }
    ASSERT_NE(pTurned, nullptr) << "the job has no plan with a turned part";
    Open();
    const auto index = static_cast<std::size_t>(pTurned->order - 1);
    const std::wstring want = L"Order=" + std::to_wstring(pTurned->order) + L"<br>Width=" +
                              Widen(lumisect::FormatDecimal(m_data.job.Parts()[index].height)) +
                              L"<br>Height=" +
                              Widen(lumisect::FormatDecimal(m_data.job.Parts()[index].width));
    CRichToolTip& tip = m_pDlg->GetToolTip();
    int nFound = 0;
    for (int n = 0; n < tip.GetToolCount(); ++n) {
        TipTool tool;
        ASSERT_TRUE(tip.GetToolRecord(n, tool));
        nFound += tool.text.find(want) != std::wstring::npos ? 1 : 0;
    }
    EXPECT_EQ(nFound, 1) << Narrow(want);
}

// ---------------------------------------------------------------------------------------
// The drawing function on its own

TEST(LayoutDrawing, LeavesTheDeviceContextAsItFoundIt) {
    const lumisect::test::Calculation calculation = DecimalJob();
    const CDibCanvas canvas(lumisect::kLayoutWidth, lumisect::kLayoutHeight);
    const HDC hDC = canvas.Get();
    ASSERT_NE(canvas.Bitmap(), nullptr);
    // Values that differ from the defaults of a new device context. A function that put the
    // defaults back, instead of what it found, would be noticed.
    SetBkMode(hDC, OPAQUE);
    SetTextColor(hDC, RGB(1, 2, 3));
    SetBkColor(hDC, RGB(4, 5, 6));
    const HGDIOBJ hPen = GetCurrentObject(hDC, OBJ_PEN);
    const HGDIOBJ hBrush = GetCurrentObject(hDC, OBJ_BRUSH);
    const HGDIOBJ hFont = GetCurrentObject(hDC, OBJ_FONT);

    PaneDrawing drawing;
    // drawing holds pointers into calculation, which must therefore live as long as drawing is
    // used.
    drawing.pJob = &calculation.job;
    drawing.pSolution = &calculation.solutions.front();
    drawing.dScale = lumisect::LayoutScale(1000, 1600);
    drawing.labels = {true, true, DimensionFormat::Decimal};
    const DWORD nBefore = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    std::vector<LayoutPiece> drawn;
    // A thousand calls turn even one object left behind per call into a clear rise of the count.
    // The panes alternate between 1 and 2, and the last call, n = 999, draws pane 2, the one
    // compared below.
    for (int n = 0; n < 1000; ++n) {
        drawing.nPane = 1 + n % 2;
        drawn = DrawPane(hDC, drawing);
    }
    EXPECT_EQ(GetCurrentObject(hDC, OBJ_PEN), hPen);
    EXPECT_EQ(GetCurrentObject(hDC, OBJ_BRUSH), hBrush);
    EXPECT_EQ(GetCurrentObject(hDC, OBJ_FONT), hFont);
    EXPECT_EQ(GetCurrentObject(hDC, OBJ_BITMAP), canvas.Bitmap());
    EXPECT_EQ(GetBkMode(hDC), OPAQUE);
    EXPECT_EQ(GetTextColor(hDC), RGB(1, 2, 3));
    EXPECT_EQ(GetBkColor(hDC), RGB(4, 5, 6));
    // wine counts no GDI objects (GetGuiResources gives 0); on Windows none may be left.
    const DWORD nAfter = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (nBefore != 0) {
        // Allows two more objects for what the system may create on first use; a leak in the loop
        // would be far above that.
        EXPECT_LE(nAfter, nBefore + 2);
    }

    // What it returns is what LayOutPane gives for the pane it drew last, and the pixels
    // are those of the geometry.
    const std::vector<LayoutPiece> expected =
        lumisect::LayOutPane(calculation.job, calculation.solutions.front(), 2, drawing.dScale);
    ASSERT_EQ(drawn.size(), expected.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].rect, expected[i].rect);
        EXPECT_EQ(drawn[i].kind, expected[i].kind);
    }
    const CPixels pixels(hDC, 0, 0, lumisect::kLayoutWidth, lumisect::kLayoutHeight);
    EXPECT_GT(CheckDrawing(pixels, {expected, lumisect::PaneArea(1000, 1600, drawing.dScale),
                                    drawing.labels}),
              0);
}

TEST(LayoutDrawing, WithoutAPlanOnlyTheGreyIsDrawn) {
    const lumisect::CuttingJob job = lumisect::test::HandJob(710, 860, {}, {});
    const CDibCanvas canvas(lumisect::kLayoutWidth, lumisect::kLayoutHeight);
    PaneDrawing drawing;
    drawing.pJob = &job;
    drawing.dScale = 0.5;
    EXPECT_TRUE(DrawPane(canvas.Get(), drawing).empty());
    const CPixels pixels(canvas.Get(), 0, 0, lumisect::kLayoutWidth, lumisect::kLayoutHeight);
    EXPECT_EQ(CheckDrawing(pixels, {{}, RectEdges{0, 0, 355, 430}, drawing.labels}), 0);
}

// A stock list: pane 1 from "R-17", 400 x 800 trimmed 10 left, 20 right, 30 at the top and 40
// at the bottom, part 1 of 300 x 500 in its trimmed corner, a strip of 70 x 730 beside it and
// 300 x 230 under it, kept as offcut O1; pane 2 from "Jumbo", 1000 x 500, untrimmed.
struct StockPlan {
    lumisect::CuttingJob job;
    lumisect::Solution plan;
    StockPlan() {
        lumisect::StockKind jumbo = lumisect::MainPaneStock(1000, 500);
        jumbo.id = "Jumbo";
        lumisect::StockKind sheet = lumisect::MainPaneStock(400, 800);
        sheet.id = "R-17";
        sheet.trims = {10, 20, 30, 40};
        lumisect::CuttingRules rules;
        rules.keepOffcuts = {250, 200};
        job = lumisect::CuttingJob(
            {jumbo, sheet}, {lumisect::Part{0, 300, 500, 0}, lumisect::Part{0, 1000, 250, 0}},
            rules);
        plan.placements = {{30, 10, 1, 1, 1}, {0, 0, 2, 2, 1}};
        plan.paneStock = {1, 0};
        plan.scraps = {{30, 310, 380, 760, lumisect::RectangleArea(30, 310, 380, 760), 1},
                       {530, 10, 310, 760, lumisect::RectangleArea(530, 10, 310, 760), 1},
                       {250, 0, 1000, 500, lumisect::RectangleArea(250, 0, 1000, 500), 2}};
    }
};

TEST_F(ResultDlgTest, APaneOfAStockListIsDrawnAtItsKindsSizeTrimsHatchedOffcutsKept) {
    const StockPlan stock;
    m_data.job = stock.job;
    m_data.solutions = {stock.plan};
    m_state.bestPaneCount = 2;
    m_data.resultSelection.currentSolution = 0;
    m_data.resultSelection.currentPane = 1;
    Open();
    ASSERT_TRUE(m_pDlg->IsWindow());

    // Pane 1 fills the height at 400 x 800, not the first kind's 1000 x 500.
    const double scale = lumisect::LayoutScale(400, 800);
    EXPECT_DOUBLE_EQ(m_pDlg->GetScale(), scale);
    const CPixels pixels = Bitmap();
    const std::uint32_t grey = DibColour(lumisect::kSawCutColour);
    const std::uint32_t hatch = DibColour(lumisect::kTrimHatchColour);
    for (const lumisect::TrimStrip& strip : lumisect::TrimStripsOf(m_data.job.Stock()[1])) {
        const RectEdges rect = lumisect::TrimStripRect(strip, scale);
        int nHatched = 0;
        int nOther = 0;
        for (int y = rect.top; y < rect.bottom; ++y) {
            for (int x = rect.left; x < rect.right; ++x) {
                const std::uint32_t pixel = pixels.At(x, y);
                nHatched += pixel == hatch ? 1 : 0;
                nOther += pixel != hatch && pixel != grey ? 1 : 0;
            }
        }
        EXPECT_GT(nHatched, 0) << "strip at " << rect.left << ", " << rect.top;
        EXPECT_EQ(nOther, 0) << "strip at " << rect.left << ", " << rect.top;
    }
    // The offcut's inside is green but for its white "keep O1"; the strip beside it black.
    const std::vector<LayoutPiece> pieces =
        lumisect::LayOutPane(m_data.job, m_data.solutions[0], 1, scale);
    int nGreen = 0;
    int nLabel = 0;
    int nBlack = 0;
    for (const LayoutPiece& piece : pieces) {
        if (piece.kind != PieceKind::Scrap) {
            continue;
        }
        for (int y = piece.rect.top + 1; y < piece.rect.bottom - 1; ++y) {
            for (int x = piece.rect.left + 1; x < piece.rect.right - 1; ++x) {
                const std::uint32_t pixel = pixels.At(x, y);
                if (piece.offcutId == "O1") {
                    nGreen += pixel == DibColour(lumisect::kOffcutFillColour) ? 1 : 0;
                    nLabel += pixel == DibColour(lumisect::kOffcutTextColour) ? 1 : 0;
                } else {
                    nBlack += pixel == DibColour(lumisect::kScrapFillColour) ? 0 : 1;
                }
            }
        }
    }
    EXPECT_GT(nGreen, 0);
    EXPECT_GT(nLabel, 0);
    EXPECT_EQ(nBlack, 0) << "pixels of the strip not black";

    // The figures name the pane's kind and give the stock used.
    wchar_t text[512] = {};
    GetDlgItemTextW(m_hDlg, IDC_FIGURES, text, static_cast<int>(std::size(text)));
    const std::wstring figures = text;
    EXPECT_EQ(figures.rfind(L"Pane 1 (R-17, 400 x 800): Yield ", 0), 0u) << figures;
    EXPECT_NE(figures.find(L"\r\nCost "), std::wstring::npos) << figures;

    // Pane 2 at its own size.
    Choose(IDC_PANE, 1);
    EXPECT_DOUBLE_EQ(m_pDlg->GetScale(), lumisect::LayoutScale(1000, 500));
}

// ---------------------------------------------------------------------------------------
// The main dialog's Show command

const wchar_t* const kSettingsKey = L"Software\\Quillmere\\Lumisect";

// What a timer saw of the modal result dialog, which it then closes.
struct ResultVisit {
    // The defaults are chosen to fail the checks if the timer does not fill them in: -1 is no
    // valid index, and bOwnerEnabled starts true where the tests expect false.
    bool bSeen = false;
    HWND hOwner = nullptr;
    bool bOwnerEnabled = true;
    int nSolutions = 0;
    int nPanes = 0;
    int nSelectedSolution = -1;
    int nSelectedPane = -1;
    int nCurrentSolution = -1;
    int nCurrentPane = -1;
    bool bPickPlanTwoPaneTwo = false;
    int nPickedSolution = -1;
    int nPickedPane = -1;
};
// Global because a timer callback has no parameter for data of its own. It has to be reset before
// each opening.
ResultVisit g_visit;
// Keeps a further timer tick from starting a second visit, should the messages sent below lead to
// messages being dispatched meanwhile.
bool g_bVisiting = false;

void CALLBACK VisitResultDialog(HWND, UINT, UINT_PTR, DWORD) {
    // #32770 is the window class of Windows dialogs. The timer fires while the modal dialog is up
    // because the dialog's own message loop dispatches timer messages too.
    const HWND hDlg = FindWindowW(L"#32770", L"View result");
    // A dialog that is not yet visible is left for a later tick. Once bSeen is set the callback
    // does nothing more, so a test that forgets to reset g_visit would leave its dialog open.
    if (hDlg == nullptr || !IsWindowVisible(hDlg) || g_bVisiting || g_visit.bSeen) {
        return;
    }
    g_bVisiting = true;
    ResultVisit& visit = g_visit;
    visit.bSeen = true;
    visit.hOwner = GetWindow(hDlg, GW_OWNER);
    visit.bOwnerEnabled = visit.hOwner != nullptr && IsWindowEnabled(visit.hOwner) != FALSE;
    const HWND hSolution = GetDlgItem(hDlg, IDC_SOLUTION);
    const HWND hPane = GetDlgItem(hDlg, IDC_PANE);
    visit.nSolutions = static_cast<int>(SendMessageW(hSolution, CB_GETCOUNT, 0, 0));
    visit.nPanes = static_cast<int>(SendMessageW(hPane, CB_GETCOUNT, 0, 0));
    visit.nSelectedSolution = static_cast<int>(SendMessageW(hSolution, CB_GETCURSEL, 0, 0));
    visit.nSelectedPane = static_cast<int>(SendMessageW(hPane, CB_GETCURSEL, 0, 0));
    // Noted before the picks below, so these two show the selection the dialog opened with.
    visit.nCurrentSolution = g_process.resultSelection.currentSolution;
    visit.nCurrentPane = g_process.resultSelection.currentPane;
    if (visit.bPickPlanTwoPaneTwo) {
        for (const auto& [nId, hCombo] :
             {std::pair{IDC_SOLUTION, hSolution}, std::pair{IDC_PANE, hPane}}) {
            // Index 1 is the second entry of both lists, so plan 2 and pane 2. As in Choose, the
            // notification has to be sent separately.
            SendMessageW(hCombo, CB_SETCURSEL, 1, 0);
            SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(nId, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(hCombo));
        }
        visit.nPickedSolution = g_process.resultSelection.currentSolution;
        visit.nPickedPane = g_process.resultSelection.currentPane;
    }
    SendMessageW(GetDlgItem(hDlg, IDCANCEL), BM_CLICK, 0, 0);
    // A second way out if the click did not close the dialog. Without it the modal call in the
    // test would not return.
    if (IsWindow(hDlg)) {
        PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    g_bVisiting = false;
}

class ShowCommandTest : public testing::Test {
protected:
    void SetUp() override {
        LUMISECT_REQUIRE_DISPLAY();
        // Stored settings would decide how the dialogs start. Removing them before and after makes
        // the test independent of earlier runs and leaves nothing to later ones.
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kSettingsKey);
        RegDeleteKeyW(HKEY_CURRENT_USER, kSettingsKey);
        ASSERT_TRUE(CFractionEditCtl::RegisterWindowClasses());
        m_pMain = std::make_unique<CMainDlg>();
        ASSERT_TRUE(m_pMain->Create(nullptr));
        m_hMain = m_pMain->GetHwnd();
        PumpWaitingMessages();

        // The calculation's results, as a completed run leaves them.
        const lumisect::test::Calculation calculation = DecimalJob();
        // The Show command takes its plans from g_process and the optimizer state from the main
        // dialog, so both are filled here, without a calculation being run through the dialog.
        g_process.job = calculation.job;
        g_process.solutions = calculation.solutions;
        m_pMain->GetOptimizerState() = calculation.state;
        // A timer without a window gets its id from the system, and TearDown needs that id to stop
        // it. It runs before Show is pressed, because the test itself is held up while the modal
        // dialog is open.
        m_nTimer = SetTimer(nullptr, 0, 15, VisitResultDialog);
    }
    void TearDown() override {
        // Stopped first, so that no visit can start while the main dialog is being taken down.
        KillTimer(nullptr, m_nTimer);
        if (m_pMain && m_pMain->IsWindow()) {
            m_pMain->DestroyWindow();
        }
        m_pMain.reset();
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kSettingsKey);
        RegDeleteKeyW(HKEY_CURRENT_USER, kSettingsKey);
    }

    void PressShow() const {
        // left and top belong to the button, so its corner is a point on it. The button reacts to
        // a press and a release in the same place, so both are sent.
        const RectEdges& rc = lumisect::ImageButtonRect(lumisect::ImageButton::Show);
        SendMessageW(m_hMain, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rc.left, rc.top));
        SendMessageW(m_hMain, WM_LBUTTONUP, 0, MAKELPARAM(rc.left, rc.top));
    }

    std::unique_ptr<CMainDlg> m_pMain;
    HWND m_hMain = nullptr;
    UINT_PTR m_nTimer = 0;
};

TEST_F(ShowCommandTest, ShowOpensTheResultOnPlanOnePaneOneEveryTime) {
    m_pMain->SetResultReady(true);
    // A selection other than the first plan and pane, to make it visible that opening resets it.
    g_process.resultSelection.currentSolution = 7;
    g_process.resultSelection.currentPane = 2;
    g_visit = {};
    g_visit.bPickPlanTwoPaneTwo = true;
    PressShow(); // returns when the visit has closed the dialog
    ASSERT_TRUE(g_visit.bSeen) << "no result dialog";
    EXPECT_EQ(g_visit.hOwner, m_hMain);
    EXPECT_FALSE(g_visit.bOwnerEnabled) << "the main dialog stayed enabled under the result";
    EXPECT_EQ(g_visit.nSolutions, 32);
    EXPECT_EQ(g_visit.nPanes, 2);
    EXPECT_EQ(g_visit.nSelectedSolution, 0);
    EXPECT_EQ(g_visit.nSelectedPane, 0);
    EXPECT_EQ(g_visit.nCurrentSolution, 0);
    EXPECT_EQ(g_visit.nCurrentPane, 1);
    EXPECT_EQ(g_visit.nPickedSolution, 1);
    EXPECT_EQ(g_visit.nPickedPane, 2);
    EXPECT_TRUE(IsWindowEnabled(m_hMain));
    EXPECT_EQ(FindWindowW(L"#32770", L"View result"), nullptr);
    // The selection stays after the dialog closes...
    EXPECT_EQ(g_process.resultSelection.currentSolution, 1);
    EXPECT_EQ(g_process.resultSelection.currentPane, 2);

    // ... and the next opening, by the command, starts over on plan 1, pane 1.
    g_visit = {};
    // Goes through the command instead of the picture button. The visit was cleared just before,
    // and it makes no picks this time, so the values seen are those of the opening.
    SendMessageW(m_hMain, WM_COMMAND, MAKEWPARAM(ID_SHOW, 0), 0);
    ASSERT_TRUE(g_visit.bSeen);
    EXPECT_EQ(g_visit.nSelectedSolution, 0);
    EXPECT_EQ(g_visit.nSelectedPane, 0);
    EXPECT_EQ(g_visit.nCurrentSolution, 0);
    EXPECT_EQ(g_visit.nCurrentPane, 1);
    EXPECT_FALSE(g_visit.bOwnerEnabled);
}

TEST_F(ShowCommandTest, TheShowButtonDoesNothingWithoutAResult) {
    m_pMain->SetResultReady(false);
    g_visit = {};
    PressShow();
    // With a timer of 15 ms, 200 ms leave room for about 13 ticks, enough to find a dialog that
    // should not be there.
    PumpUntil([] { return g_visit.bSeen; }, std::chrono::milliseconds(200));
    EXPECT_FALSE(g_visit.bSeen) << "a result dialog opened";
}

} // namespace

// ---------------------------------------------------------------------------------------
// Cuts

namespace {

std::wstring ItemText(HWND hDlg, int nId) {
    wchar_t buffer[512] = {};
    GetDlgItemTextW(hDlg, nId, buffer, static_cast<int>(std::size(buffer)));
    return buffer;
}

// The area's right and bottom are exclusive, as for the pieces.
std::size_t CountColour(const CPixels& pixels, const RectEdges& area, std::uint32_t colour) {
    std::size_t nCount = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            nCount += pixels.At(x, y) == colour ? 1u : 0u;
        }
    }
    return nCount;
}

} // namespace

// The box starts as the settings say and off by default; the figures line gives the shown
// pane's and the plan's yield and cuts as the plan's figures have them, in the display format.
TEST_F(ResultDlgTest, ShowCutsDrawsEveryCutLineWhereTheTreePutsItWithItsTip) {
    Load(DecimalJob());
    Open();
    EXPECT_FALSE(IsChecked(IDC_SHOW_CUTS));
    EXPECT_FALSE(m_pDlg->GetShowCuts());
    const lumisect::Solution& plan = m_data.solutions[0];
    const lumisect::WorkedPlan worked(m_data.job, plan, DimensionFormat::Decimal);
    const lumisect::PlanFigures& figures = worked.figures;
    const std::wstring text = ItemText(m_hDlg, IDC_FIGURES);
    EXPECT_EQ(Narrow(text), "Pane 1: " + lumisect::YieldLine(figures.panes[0]) + "\r\n" +
                                lumisect::CutsLine(figures.panes[0], DimensionFormat::Decimal) +
                                "\r\n\r\n" + "Plan: " + lumisect::YieldLine(figures.plan) + "\r\n" +
                                lumisect::CutsLine(figures.plan, DimensionFormat::Decimal));
    EXPECT_NE(text.find(L"Yield " + Widen(lumisect::YieldText(figures.panes[0].yieldPercent))),
              std::wstring::npos);

    const std::uint32_t blue = DibColour(ToColorRef(lumisect::kCutLineColour));
    const RectEdges area = lumisect::PaneArea(m_data.job.MainPane().width,
                                              m_data.job.MainPane().height, m_pDlg->GetScale());
    // Off: not a pixel of the cut colour, and only the pieces have tips.
    const ExpectedDrawing plain = ExpectNow({true, false, DimensionFormat::Decimal});
    EXPECT_EQ(CountColour(Bitmap(), area, blue), 0u);
    EXPECT_EQ(m_pDlg->GetToolTip().GetToolCount(), static_cast<int>(plain.pieces.size()));

    ClickCheckBox(IDC_SHOW_CUTS);
    EXPECT_TRUE(m_pDlg->GetShowCuts());
    const lumisect::PaneCutTree& tree = worked.trees[0];
    ASSERT_TRUE(tree.cuttable);
    ASSERT_GE(tree.cuts.size(), 2u);
    const std::vector<lumisect::CutLine> lines =
        lumisect::LayOutCutLines(tree, m_data.job.SawWidth(), m_pDlg->GetScale());
    ASSERT_EQ(lines.size(), tree.cuts.size());
    const CPixels pixels = Bitmap();
    CRichToolTip& tip = m_pDlg->GetToolTip();
    ASSERT_EQ(tip.GetToolCount(), static_cast<int>(lines.size() + plain.pieces.size()));
    for (const lumisect::CutLine& line : lines) {
        SCOPED_TRACE("cut " + std::to_string(line.number));
        const int x = (line.from.x + line.to.x) / 2;
        const int y = (line.from.y + line.to.y) / 2;
        EXPECT_EQ(pixels.At(x, y), blue) << x << "," << y;
        // Level 1 lines are three pixels wide, the others one.
        const bool bVertical = line.direction == lumisect::CutDirection::Vertical;
        const int nWide = (bVertical ? pixels.At(x - 1, y) : pixels.At(x, y - 1)) == blue ? 1 : 0;
        EXPECT_EQ(nWide == 1, line.level == 1);
        // Its tip answers over it.
        const int nTool = tip.FindToolAtPoint({x + 20, y + 20});
        TipTool tool;
        ASSERT_TRUE(tip.GetToolRecord(nTool, tool));
        EXPECT_EQ(tool.text,
                  Widen(lumisect::CutTipText(tree.cuts[line.cut], DimensionFormat::Decimal)));
    }
    EXPECT_NE(lumisect::CutTipText(tree.cuts[0], DimensionFormat::Decimal).find("Cut 1<"),
              std::string::npos);
    // The pieces keep their tips, after the cut lines'.
    for (std::size_t n = 0; n < plain.pieces.size(); ++n) {
        TipTool tool;
        ASSERT_TRUE(tip.GetToolRecord(static_cast<int>(lines.size() + n), tool));
        EXPECT_EQ(tool.text,
                  Widen(lumisect::PieceTipText(plain.pieces[n], DimensionFormat::Decimal)));
    }

    // Off again: the drawing is the plain one, pixel for pixel.
    ClickCheckBox(IDC_SHOW_CUTS);
    EXPECT_FALSE(m_pDlg->GetShowCuts());
    CheckDrawing(Bitmap(), plain);
    EXPECT_EQ(CountColour(Bitmap(), area, blue), 0u);
}

TEST_F(ResultDlgTest, ShowCutsStartsAsTheSettingsSayInFractionalInches) {
    m_data.dimensionFormat = DimensionFormat::Fractional;
    Load(FractionalJob());
    m_bShowCuts = true;
    Open();
    EXPECT_TRUE(IsChecked(IDC_SHOW_CUTS));
    const std::uint32_t blue = DibColour(ToColorRef(lumisect::kCutLineColour));
    const RectEdges area = lumisect::PaneArea(m_data.job.MainPane().width,
                                              m_data.job.MainPane().height, m_pDlg->GetScale());
    EXPECT_GT(CountColour(Bitmap(), area, blue), 0u);
    const lumisect::PaneCutTree tree = lumisect::CutTreeOfPane(m_data.job, m_data.solutions[0], 1);
    ASSERT_FALSE(tree.cuts.empty());
    const std::string tipText = lumisect::CutTipText(tree.cuts[0], DimensionFormat::Fractional);
    EXPECT_NE(tipText.find("Length=" + lumisect::FormatFraction(tree.cuts[0].length)),
              std::string::npos);
    EXPECT_NE(Narrow(ItemText(m_hDlg, IDC_FIGURES)).find("cut length "), std::string::npos);
}

namespace {

// The example part list as Calculate plans it without a saw width: its first pane has a
// strip four pixels high along the bottom edge with two cuts in it, and scraps whose width
// labels stand where cuts start.
lumisect::test::Calculation ExampleJob() {
    return lumisect::test::ExampleCalculation();
}

// A pane of 100 x 100 that fills the drawing's width: a part of 99 x 99 and strips a unit
// wide along its right edge (two parts) and its bottom edge (33 parts three units wide and one
// of one unit), whose cuts stand too close for every number to stand inside the pane.
lumisect::test::Calculation ThinStripsJob() {
    lumisect::test::Calculation c;
    std::vector<float> widths{99, 1, 1};
    std::vector<float> heights{99, 50, 49};
    lumisect::Solution plan;
    plan.placements = {{0, 0, 1, 1, 1}, {0, 99, 2, 1, 1}, {50, 99, 3, 1, 1}};
    for (int n = 0; n < 34; ++n) {
        widths.push_back(n < 33 ? 3.0f : 1.0f);
        heights.push_back(1);
        plan.placements.push_back(
            {99, static_cast<float>(3 * n), static_cast<std::int16_t>(n + 4), 1, 1});
    }
    c.job = lumisect::test::HandJob(100, 100, widths, heights);
    c.solutions = {plan};
    c.state.bestPaneCount = 1;
    return c;
}

bool WithinRect(const RectEdges& inner, const RectEdges& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

} // namespace

// Every cut number is drawn whole where the label placer puts it, in the dialog's own font:
// its rectangle holds only the number's blue on white (no label, line or other number
// drawn over it), and the screen shows it, also where it stands outside the pane.
TEST_F(ResultDlgTest, CutNumbersReadWholeBesideTheirCutsAlsoOutsideThePane) {
    struct Case {
        const char* name;
        lumisect::test::Calculation calculation;
        bool bSomeOutside;
    };
    const Case cases[] = {{"example", ExampleJob(), false}, {"thin strips", ThinStripsJob(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.calculation);
        m_bShowCuts = true;
        Open();
        ClickCheckBox(IDC_SHOW_DIMENSION);
        InvalidateRect(m_hDlg, nullptr, TRUE);
        UpdateWindow(m_hDlg);
        PumpWaitingMessages();

        const double dScale = m_pDlg->GetScale();
        const lumisect::Solution& plan = m_data.solutions[0];
        const std::vector<lumisect::CutLine> lines = lumisect::LayOutCutLines(
            lumisect::CutTreeOfPane(m_data.job, plan, 1), m_data.job.SawWidth(), dScale);
        ASSERT_GE(lines.size(), 5u);
        const auto measure = [this](const std::string& text) {
            const SIZE size = TextSize(text);
            return lumisect::TextSize{size.cx, size.cy};
        };
        std::vector<RectEdges> labels;
        for (const LayoutPiece& piece : lumisect::LayOutPane(m_data.job, plan, 1, dScale)) {
            lumisect::AddLabelRects(
                piece.rect, lumisect::PieceLabels(piece, {true, true, m_data.dimensionFormat}),
                measure, labels);
        }
        const RectEdges pane =
            lumisect::PaneArea(m_data.job.MainPane().width, m_data.job.MainPane().height, dScale);
        const std::vector<RectEdges> numbers = lumisect::PlaceCutNumbers(
            lines, measure, labels,
            {pane, {0, 0, lumisect::kLayoutWidth, lumisect::kLayoutHeight}});

        const CPixels bitmap = Bitmap();
        RECT client{};
        GetClientRect(m_hDlg, &client);
        const HDC hClient = GetDC(m_hDlg);
        const CPixels screen(hClient, 0, 0, client.right, client.bottom);
        ReleaseDC(m_hDlg, hClient);
        ASSERT_FALSE(screen.Empty());
        bool bOutside = false;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            SCOPED_TRACE("cut " + lines[k].label);
            const RectEdges& number = numbers[k];
            ASSERT_GT(number.right, number.left) << "no room for the number";
            bOutside = bOutside || !WithinRect(number, pane);
            int nBlue = 0;
            int nOther = 0;
            int nNotShown = 0;
            for (int y = number.top; y < number.bottom; ++y) {
                for (int x = number.left; x < number.right; ++x) {
                    const std::uint32_t pixel = bitmap.At(x, y);
                    const std::uint32_t red = pixel >> 16 & 0xFF;
                    const std::uint32_t green = pixel >> 8 & 0xFF;
                    const std::uint32_t blue = pixel & 0xFF;
                    // Blue, white, or the two blended at a glyph's edge.
                    nBlue += pixel == 0x0000FFu ? 1 : 0;
                    nOther += red == green && blue == 0xFF ? 0 : 1;
                    nNotShown +=
                        screen.At(x + lumisect::kLayoutLeft, y + lumisect::kLayoutTop) == pixel ? 0
                                                                                                : 1;
                }
            }
            EXPECT_GT(nBlue, 0) << "no number drawn";
            EXPECT_EQ(nOther, 0) << "something else drawn over the number";
            EXPECT_EQ(nNotShown, 0) << "the screen does not show it";
        }
        EXPECT_EQ(bOutside, c.bSomeOutside);
        Close();
    }
}
