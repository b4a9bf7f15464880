// The commands that go through many rows of the part list at once: Open, the display format
// switch, New, the count dialog's copies and Save. They show the wait cursor while they
// work; those that change the list change it with its drawing off and have it drawn once at
// the end. A full list comes out of them row for row as a short one does.
#include "MainDlgHarness.h"

#include "app/PartRowText.h"
#include "app/ProcessData.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace lumisect_test;
using lumisect::DimensionFormat;
using lumisect::ImageButton;

// ---------------------------------------------------------------------------------------
// What the list control is sent, seen by a hook on the test's thread: each change or reading
// of its rows with the cursor and the drawing state of the moment.

struct ListChange {
    UINT nMsg;
    bool bWaitCursor;
    bool bRedrawOff;
};
HWND g_hWatchedList = nullptr;
bool g_bRedrawOff = false;
std::vector<ListChange> g_changes;
std::vector<WPARAM> g_redraws;
bool g_bPaintedSinceRedraw = false; // a paint came straight through after drawing went on

LRESULT CALLBACK WatchList(int nCode, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (nCode == HC_ACTION && sent->hwnd == g_hWatchedList) {
        switch (sent->message) {
        case WM_SETREDRAW:
            g_bRedrawOff = sent->wParam == FALSE;
            g_redraws.push_back(sent->wParam);
            g_bPaintedSinceRedraw = false;
            break;
        case WM_PAINT:
            g_bPaintedSinceRedraw = !g_bRedrawOff && !g_redraws.empty();
            break;
        case LVM_INSERTITEMW:
        case LVM_SETITEMTEXTW:
        case LVM_DELETEITEM:
        case LVM_DELETEALLITEMS:
        case LVM_GETITEMTEXTW:
            g_changes.push_back(
                {sent->message, GetCursor() == LoadCursorW(nullptr, IDC_WAIT), g_bRedrawOff});
            break;
        default:
            break;
        }
    }
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

class CListWatcher {
public:
    explicit CListWatcher(HWND hList)
        : m_hHook(SetWindowsHookExW(WH_CALLWNDPROC, WatchList, nullptr, GetCurrentThreadId())) {
        g_hWatchedList = hList;
        g_bRedrawOff = false;
        g_changes.clear();
        g_redraws.clear();
        g_bPaintedSinceRedraw = false;
    }
    ~CListWatcher() {
        UnhookWindowsHookEx(m_hHook);
        g_hWatchedList = nullptr;
    }
    CListWatcher(const CListWatcher&) = delete;
    CListWatcher& operator=(const CListWatcher&) = delete;
    bool IsHooked() const { return m_hHook != nullptr; }

private:
    HHOOK m_hHook;
};

// The count dialog of Ctrl+A, answered with nCount copies from a timer.
int g_nCountAnswer = 0;

void CALLBACK AnswerCountDialog(HWND, UINT, UINT_PTR, DWORD) {
    const HWND hCount = FindWindowW(L"#32770", L"Number of individual parts");
    if (hCount == nullptr || !IsWindowVisible(hCount) || g_nCountAnswer == 0) {
        return;
    }
    SetDlgItemTextW(hCount, IDC_PART_WIDTH, std::to_wstring(g_nCountAnswer).c_str());
    g_nCountAnswer = 0;
    SendMessageW(GetDlgItem(hCount, IDOK), BM_CLICK, 0, 0);
}

// A part list file of nRows parts: widths in quarters, heights in halves, every third part
// turning.
std::string PartListText(int nRows) {
    std::string text = "lumisect definition file\r\n3000 1000\r\n";
    static const char* const kQuarters[] = {"", ".25", ".5", ".75"};
    char line[64];
    for (int n = 0; n < nRows; ++n) {
        std::snprintf(line, sizeof line, "%d%s %d.5 %d\r\n", 100 + n % 2800, kQuarters[n % 4],
                      50 + n % 900, n % 3 == 0 ? 1 : 0);
        text += line;
    }
    return text;
}

// The rows PartListText(nRows) must give, in either format.
Table ExpectedRows(int nRows, DimensionFormat format) {
    static const wchar_t* const kDecimalQuarters[] = {L"", L".25", L".5", L".75"};
    static const wchar_t* const kFractionQuarters[] = {L"\"", L"\" 1/4", L"\" 1/2", L"\" 3/4"};
    const bool bDecimal = format == DimensionFormat::Decimal;
    Table rows;
    rows.reserve(static_cast<std::size_t>(nRows));
    for (int n = 0; n < nRows; ++n) {
        const std::wstring width = std::to_wstring(100 + n % 2800) +
                                   (bDecimal ? kDecimalQuarters : kFractionQuarters)[n % 4];
        const std::wstring height = std::to_wstring(50 + n % 900) + (bDecimal ? L".5" : L"\" 1/2");
        rows.push_back({std::to_wstring(n + 1), width, height, n % 3 == 0 ? L"Yes" : L"No"});
    }
    return rows;
}

class BulkListTest : public CMainDlgHarness {
protected:
    void OpenFile(const CTempFile& file) {
        m_pDlg->m_chooseFile = [&file](PartListDialog) {
            return std::optional<std::wstring>(file.Path());
        };
        Press(ImageButton::Open);
    }
};

TEST_F(BulkListTest, LongCommandsShowTheWaitCursorAndDrawTheListOnceAtTheEnd) {
    Open();
    const CTempFile file(PartListText(300));
    const CTempFile saved("");
    const HWND hList = Item(IDC_LIST_PARTS);
    const HCURSOR hArrow = LoadCursorW(nullptr, IDC_ARROW);
    const UINT_PTR nTimer = SetTimer(nullptr, 0, 15, AnswerCountDialog);
    Enter(L"250", L"120.5");

    struct Case {
        const char* name;
        std::function<void()> run;
        std::size_t nChangesBefore; // list messages allowed before the wait cursor shows
        bool bChangesRows = true;   // or reads them only, and need not stop the drawing
    };
    const Case cases[] = {
        {"Open", [&] { OpenFile(file); }, 0},
        {"switch to fractional", [&] { Press(ImageButton::Fractional); }, 0},
        {"switch to decimal", [&] { Press(ImageButton::Decimal); }, 0},
        {"Save", [&] {
             m_pDlg->m_chooseFile = [&saved](PartListDialog) {
                 return std::optional<std::wstring>(saved.Path());
             };
             Press(ImageButton::Save);
         }, 0, false},
        {"New", [&] { Press(ImageButton::New); }, 0},
        // The first copy is added as Add adds it, message and all: its four cells.
        {"count dialog", [&] {
             g_nCountAnswer = 50;
             Command(ID_ADD);
         }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PumpWaitingMessages();
        SetCursor(hArrow);
        ValidateRect(hList, nullptr);
        {
            const CListWatcher watcher(hList);
            ASSERT_TRUE(watcher.IsHooked());
            c.run();
        }
        ASSERT_GT(g_changes.size(), c.nChangesBefore);
        for (std::size_t n = c.nChangesBefore; n < g_changes.size(); ++n) {
            ASSERT_TRUE(g_changes[n].bWaitCursor) << "message " << n;
            ASSERT_EQ(g_changes[n].bRedrawOff, c.bChangesRows) << "message " << n;
        }
        // The cursor is back, the list draws again and has all of it to draw, unless it has
        // been drawn already (scrolling draws at once).
        EXPECT_EQ(GetCursor(), hArrow);
        if (!c.bChangesRows) {
            EXPECT_TRUE(g_redraws.empty());
            continue;
        }
        ASSERT_FALSE(g_redraws.empty());
        EXPECT_EQ(g_redraws.back(), static_cast<WPARAM>(TRUE));
        EXPECT_TRUE(GetUpdateRect(hList, nullptr, FALSE) != FALSE || g_bPaintedSinceRedraw);
    }
    KillTimer(nullptr, nTimer);
    EXPECT_EQ(m_list.GetItemCount(), 50);
    EXPECT_EQ(Rows().back(), (std::vector<std::wstring>{L"50", L"250", L"120.5", L"No"}));
    // The list has scrolled to the last copy, as it does to each part added.
    const auto nTop = static_cast<int>(SendMessageW(hList, LVM_GETTOPINDEX, 0, 0));
    const auto nPerPage = static_cast<int>(SendMessageW(hList, LVM_GETCOUNTPERPAGE, 0, 0));
    EXPECT_GT(nTop, 0);
    EXPECT_GE(nTop + nPerPage, 50);
}

TEST_F(BulkListTest, AFullListOpensAndSwitchesRowForRow) {
    Open();
    const int nRows = lumisect::kMaxListRows;
    const CTempFile file(PartListText(nRows));
    {
        CBoxWatcher watcher;
        OpenFile(file);
        PumpWaitingMessages();
        EXPECT_TRUE(g_boxes.empty());
    }
    EXPECT_EQ(Text(IDC_MAIN_WIDTH), L"3000");
    ASSERT_EQ(Rows(), ExpectedRows(nRows, DimensionFormat::Decimal));

    Press(ImageButton::Fractional);
    ASSERT_EQ(Rows(), ExpectedRows(nRows, DimensionFormat::Fractional));
    Press(ImageButton::Decimal);
    ASSERT_EQ(Rows(), ExpectedRows(nRows, DimensionFormat::Decimal));

    // Opened again over the full list: the same rows, not twice as many.
    OpenFile(file);
    EXPECT_EQ(m_list.GetItemCount(), nRows);
    EXPECT_EQ(Rows().back(), ExpectedRows(nRows, DimensionFormat::Decimal).back());
}

} // namespace
