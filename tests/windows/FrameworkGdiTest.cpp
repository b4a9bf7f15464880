// The GDI owners and guards: each puts back what it changed and releases what it holds, also
// over a thousand repetitions of a drawing.
#include "WindowTestSupport.h"

#include "framework/Gdi.h"
#include "framework/Window.h"

#include <utility>
#include <vector>

namespace {

TEST(Gdi, SelectionGuardPutsThePreviousObjectBackAndTheOwnerDeletes) {
    const CMemoryDC dc;
    ASSERT_NE(dc.Get(), nullptr);
    const HGDIOBJ hOriginalPen = GetCurrentObject(dc.Get(), OBJ_PEN);
    HPEN hPen = nullptr;
    {
        const CPen pen(PS_SOLID, 3, RGB(255, 0, 0));
        hPen = pen.Get();
        ASSERT_EQ(GetObjectType(hPen), DWORD{OBJ_PEN});
        {
            const CSelectObject selected(dc.Get(), pen.Get());
            EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_PEN), hPen);
            EXPECT_EQ(selected.GetPrevious(), hOriginalPen);
        }
        EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_PEN), hOriginalPen);
    }
    EXPECT_EQ(GetObjectType(hPen), 0u);
}

TEST(Gdi, OwnersMoveTheirHandleAndDeleteTheOneTheyReplace) {
    CBrush first(RGB(1, 2, 3));
    const HBRUSH hFirst = first.Get();
    CBrush second(std::move(first));
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_EQ(second.Get(), hFirst);

    second = CBrush(RGB(4, 5, 6));
    EXPECT_EQ(GetObjectType(hFirst), 0u);
    EXPECT_EQ(GetObjectType(second.Get()), DWORD{OBJ_BRUSH});

    // Released handles belong to whoever took them, as SetWindowRgn takes a region.
    CRgn region = CRgn::RoundRect(RECT{0, 0, 390, 418}, 115, 115);
    const HRGN hRegion = region.Release();
    EXPECT_EQ(region.Get(), nullptr);
    EXPECT_EQ(GetObjectType(hRegion), DWORD{OBJ_REGION});
    DeleteObject(hRegion);
}

TEST(Gdi, TheDeviceContextAndMemoryOwnersReleaseOnceWhereverTheHandleMoved) {
    const HDC hFirst = CreateCompatibleDC(nullptr);
    const HDC hSecond = CreateCompatibleDC(nullptr);
    ASSERT_EQ(GetObjectType(hFirst), DWORD{OBJ_MEMDC});
    {
        COwnedDC first(hFirst);
        COwnedDC moved(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(moved.Get(), hFirst);
        moved = COwnedDC(hSecond);
        EXPECT_EQ(GetObjectType(hFirst), 0u) << "the replaced device context stayed";
        EXPECT_EQ(GetObjectType(hSecond), DWORD{OBJ_MEMDC});
    }
    EXPECT_EQ(GetObjectType(hSecond), 0u);

    const HGLOBAL hMemory = GlobalAlloc(GMEM_MOVEABLE, 64);
    ASSERT_NE(hMemory, nullptr);
    {
        CGlobalMemory owner(hMemory);
        CGlobalMemory moved(std::move(owner));
        EXPECT_FALSE(owner);
        EXPECT_EQ(moved.Get(), hMemory);
        EXPECT_EQ(GlobalSize(hMemory), SIZE_T{64});
    }
    // A freed block has no size.
    EXPECT_EQ(GlobalSize(hMemory), SIZE_T{0});
}

TEST(Gdi, SavedStateComesBackWithItsSelection) {
    const CMemoryDC dc;
    SetBkMode(dc.Get(), OPAQUE);
    SetTextColor(dc.Get(), RGB(0, 0, 0));
    const HGDIOBJ hOriginalFont = GetCurrentObject(dc.Get(), OBJ_FONT);
    LOGFONTW logFont{};
    logFont.lfHeight = -20;
    const CFont font(logFont);
    {
        const CSaveDC saved(dc.Get());
        SetBkMode(dc.Get(), TRANSPARENT);
        SetTextColor(dc.Get(), RGB(0, 0, 255));
        SelectObject(dc.Get(), font.Get());
    }
    EXPECT_EQ(GetBkMode(dc.Get()), OPAQUE);
    EXPECT_EQ(GetTextColor(dc.Get()), RGB(0, 0, 0));
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_FONT), hOriginalFont);
}

// Paints with every kind of owner and guard, and keeps the handles it made so the test can
// ask whether they are gone.
class CPaintedWindow : public CWindow {
public:
    std::vector<HGDIOBJ> m_made;
    int m_nPaints = 0;

protected:
    bool OnPaint() override {
        const CPaintDC paint(GetHwnd());
        ++m_nPaints;
        Draw(paint.Get());
        return true;
    }

public:
    void Draw(HDC hTarget) {
        const CMemoryDC memory(hTarget);
        const CBitmap bitmap(hTarget, 40, 30);
        const CPen pen(PS_SOLID, 1, RGB(0, 128, 0));
        const CBrush brush(RGB(200, 200, 255));
        LOGFONTW logFont{};
        logFont.lfHeight = -12;
        const CFont font(logFont);
        const CRgn clip = CRgn::Rect(RECT{0, 0, 20, 20});
        m_made.insert(m_made.end(), {memory.Get(), bitmap.Get(), pen.Get(), brush.Get(),
                                     font.Get(), clip.Get()});
        const CSelectObject selectedBitmap(memory.Get(), bitmap.Get());
        const CSaveDC saved(memory.Get());
        const CSelectObject selectedPen(memory.Get(), pen.Get());
        const CSelectObject selectedBrush(memory.Get(), brush.Get());
        const CSelectObject selectedFont(memory.Get(), font.Get());
        SelectClipRgn(memory.Get(), clip.Get());
        Rectangle(memory.Get(), 0, 0, 40, 30);
        TextOutW(memory.Get(), 2, 2, L"12\"", 3);
        BitBlt(hTarget, 0, 0, 40, 30, memory.Get(), 0, 0, SRCCOPY);
    }
};

TEST(Gdi, ADrawingRepeatedAThousandTimesLeavesNoObjectBehind) {
    LUMISECT_REQUIRE_DISPLAY();
    ASSERT_TRUE(CWindow::RegisterWindowClass(L"Lumisect.Test.Painted", 0, nullptr, nullptr));
    CPaintedWindow window;
    ASSERT_TRUE(window.CreateEx(0, L"Lumisect.Test.Painted", L"", WS_POPUP | WS_VISIBLE,
                                RECT{0, 0, 60, 40}, nullptr, 0));
    const HANDLE hProcess = GetCurrentProcess();
    const DWORD nBefore = GetGuiResources(hProcess, GR_GDIOBJECTS);

    HDC hFirstClientDC = nullptr;
    int nOtherClientDCs = 0;
    for (int i = 0; i < 1000; ++i) {
        InvalidateRect(window.GetHwnd(), nullptr, FALSE);
        UpdateWindow(window.GetHwnd());
        const CClientDC client(window.GetHwnd());
        window.Draw(client.Get());
        // A released window DC is handed out again; an unreleased one makes the next GetDC
        // hand out another.
        if (hFirstClientDC == nullptr) {
            hFirstClientDC = client.Get();
        } else if (client.Get() != hFirstClientDC) {
            ++nOtherClientDCs;
        }
    }
    EXPECT_EQ(window.m_nPaints, 1000);
    EXPECT_EQ(nOtherClientDCs, 0);
    EXPECT_FALSE(GetUpdateRect(window.GetHwnd(), nullptr, FALSE)); // EndPaint validated
    ASSERT_EQ(window.m_made.size(), 2u * 1000 * 6);
    int nLive = 0;
    for (HGDIOBJ hObject : window.m_made) {
        nLive += GetObjectType(hObject) != 0 ? 1 : 0;
    }
    EXPECT_EQ(nLive, 0);

    // wine counts no GDI objects here (GetGuiResources returns 0 there); on Windows the
    // count must not have grown either.
    const DWORD nAfter = GetGuiResources(hProcess, GR_GDIOBJECTS);
    if (nBefore != 0) {
        EXPECT_LE(nAfter, nBefore + 2);
    }
}

} // namespace
