// The GDI, icon, image list and registry key owners and the guards: each puts back what it
// changed and releases what it holds, also over a thousand repetitions of a drawing.
#include "WindowTestSupport.h"

#include "framework/Gdi.h"
#include "framework/Registry.h"
#include "framework/Window.h"
#include "res/resource.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

TEST(Gdi, SelectionGuardPutsThePreviousObjectBackAndTheOwnerDeletes) {
    const CMemoryDC dc;
    ASSERT_NE(dc.Get(), nullptr);
    const HGDIOBJ hOriginalPen = GetCurrentObject(dc.Get(), OBJ_PEN);
    // Kept outside the scopes so the bare handle value can still be queried after its owner is
    // gone.
    HPEN hPen = nullptr;
    {
        const CPen pen(PS_SOLID, 3, RGB(255, 0, 0));
        hPen = pen.Get();
        ASSERT_EQ(GetObjectType(hPen), DWORD{OBJ_PEN});
        {
            // The guard's scope lies inside the pen's: the pen must be out of the device context
            // before its owner deletes it.
            const CSelectObject selected(dc.Get(), pen.Get());
            EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_PEN), hPen);
            EXPECT_EQ(selected.GetPrevious(), hOriginalPen);
        }
        EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_PEN), hOriginalPen);
    }
    // GetObjectType gives 0 for a handle that no longer names an object, which is how these tests
    // recognize a deletion.
    EXPECT_EQ(GetObjectType(hPen), 0u);
}

TEST(Gdi, OwnersMoveTheirHandleAndDeleteTheOneTheyReplace) {
    CBrush first(RGB(1, 2, 3));
    const HBRUSH hFirst = first.Get();
    CBrush second(std::move(first));
    // The source must be left empty, or both destructors would delete the same brush.
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_EQ(second.Get(), hFirst);

    // The temporary brush is made before the assignment drops the old one, so the new handle
    // cannot be a reused hFirst, and the check for 0 below is meaningful.
    second = CBrush(RGB(4, 5, 6));
    EXPECT_EQ(GetObjectType(hFirst), 0u);
    EXPECT_EQ(GetObjectType(second.Get()), DWORD{OBJ_BRUSH});

    // Released handles belong to whoever took them, as SetWindowRgn takes a region.
    CRgn region = CRgn::RoundRect(RECT{0, 0, 390, 418}, 115, 115);
    // After Release the owner deletes nothing, so the test has to delete the region itself.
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
        // Assigning over a full owner must delete hFirst at once and take over hSecond; the
        // temporary, left empty, must not delete it at the end of the statement.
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
        // Both owners are still in scope here: the block stays allocated with its 64 bytes until
        // the one that holds it ends.
        EXPECT_EQ(GlobalSize(hMemory), SIZE_T{64});
    }
    // A freed block has no size.
    EXPECT_EQ(GlobalSize(hMemory), SIZE_T{0});
}

TEST(Gdi, SavedStateComesBackWithItsSelection) {
    const CMemoryDC dc;
    // Known starting values, each different from what the block below sets, so a state that was
    // not restored shows up.
    SetBkMode(dc.Get(), OPAQUE);
    SetTextColor(dc.Get(), RGB(0, 0, 0));
    const HGDIOBJ hOriginalFont = GetCurrentObject(dc.Get(), OBJ_FONT);
    LOGFONTW logFont{};
    logFont.lfHeight = -20;
    const CFont font(logFont);
    {
        // Ends before the font, which is declared outside the block, so the font is no longer
        // selected when its owner deletes it.
        const CSaveDC saved(dc.Get());
        SetBkMode(dc.Get(), TRANSPARENT);
        SetTextColor(dc.Get(), RGB(0, 0, 255));
        // Selected without a CSelectObject guard on purpose of the check: only the restored state
        // can bring the original font back.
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
    // Bare values without ownership; they are only queried with GetObjectType after their owners
    // have ended.
    std::vector<HGDIOBJ> m_made;
    int m_nPaints = 0;

protected:
    bool OnPaint() override {
        // BeginPaint and EndPaint validate the update region; without them the window would stay
        // invalid and be asked to paint again.
        const CPaintDC paint(GetHwnd());
        ++m_nPaints;
        Draw(paint.Get());
        return true;
    }

public:
    // The order of the locals matters, as they end in reverse: first the pen, brush and font
    // selections are undone, then the saved state, then the bitmap selection. After that the
    // objects are deleted and last of all the memory device context, so nothing is deleted while
    // selected.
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
        // A new memory device context holds a bitmap of one pixel, so this has to come before any
        // drawing. It also comes before CSaveDC, so restoring the state leaves this bitmap
        // selected until its own guard ends.
        const CSelectObject selectedBitmap(memory.Get(), bitmap.Get());
        const CSaveDC saved(memory.Get());
        const CSelectObject selectedPen(memory.Get(), pen.Get());
        const CSelectObject selectedBrush(memory.Get(), brush.Get());
        const CSelectObject selectedFont(memory.Get(), font.Get());
        // The device context works with a copy of the region, so clip keeps its handle and still
        // deletes it. Of the 40 by 30 drawing only the upper left 20 by 20 pixels are touched.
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
    // Taken once the window exists, so the objects its creation needs are not counted as growth.
    const DWORD nBefore = GetGuiResources(hProcess, GR_GDIOBJECTS);

    HDC hFirstClientDC = nullptr;
    int nOtherClientDCs = 0;
    for (int i = 0; i < 1000; ++i) {
        // UpdateWindow sends WM_PAINT directly, but only if the update region is not empty. No
        // message loop runs here, so each turn gives exactly one OnPaint.
        InvalidateRect(window.GetHwnd(), nullptr, FALSE);
        UpdateWindow(window.GetHwnd());
        const CClientDC client(window.GetHwnd());
        // The second drawing of the turn, after the one in OnPaint, so both CClientDC and CPaintDC
        // serve as the target.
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
    // Each turn draws twice and each drawing notes 6 handles: 2 * 1000 * 6 = 12000. A smaller
    // number would mean that the check below skips some.
    ASSERT_EQ(window.m_made.size(), 2u * 1000 * 6);
    int nLive = 0;
    // Done after the loop, when all the owners have ended: even a handle value that was used
    // several times must by now name nothing.
    for (HGDIOBJ hObject : window.m_made) {
        nLive += GetObjectType(hObject) != 0 ? 1 : 0;
    }
    EXPECT_EQ(nLive, 0);

    // wine counts no GDI objects here (GetGuiResources returns 0 there); on Windows the
    // count must not have grown either.
    const DWORD nAfter = GetGuiResources(hProcess, GR_GDIOBJECTS);
    if (nBefore != 0) {
        // The margin of 2 allows for objects the system may keep itself; one object lost per
        // drawing would add about 2000.
        EXPECT_LE(nAfter, nBefore + 2);
    }
}

// True while the icon exists: GetIconInfo fails on a destroyed one.
bool IconExists(HICON hIcon) {
    ICONINFO info{};
    if (!GetIconInfo(hIcon, &info)) {
        return false;
    }
    // GetIconInfo makes new copies of both bitmaps for the caller. Without these calls the check
    // itself would leave two objects behind for each living icon.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return true;
}

TEST(Gdi, IconAndImageListOwnersMadeAndDroppedAThousandTimesLeaveNothingBehind) {
    const HANDLE hProcess = GetCurrentProcess();
    const DWORD nGdiBefore = GetGuiResources(hProcess, GR_GDIOBJECTS);
    const DWORD nUserBefore = GetGuiResources(hProcess, GR_USEROBJECTS);
    std::vector<HICON> icons;
    std::vector<HGDIOBJ> listBitmaps;
    for (int i = 0; i < 1000; ++i) {
        // Icon and list end with each turn, so a missing release would add up over the thousand
        // turns.
        const CIcon icon(GetModuleHandleW(nullptr), IDI_MAIN, 16, 16);
        ASSERT_TRUE(icon);
        const CImageList list(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0);
        ASSERT_TRUE(list);
        // The list stores its own copy of the image and returns its index, 0 for the first, so
        // icon remains the owner of its handle.
        ASSERT_EQ(ImageList_AddIcon(list.Get(), icon.Get()), 0);
        IMAGEINFO info{};
        // Gives the list's own bitmaps and not copies: they must not be deleted here, and they
        // have to vanish together with the list.
        ASSERT_TRUE(ImageList_GetImageInfo(list.Get(), 0, &info));
        icons.push_back(icon.Get());
        listBitmaps.insert(listBitmaps.end(), {info.hbmImage, info.hbmMask});
    }
    // The handles were noted while alive; after the loop none of the 1000 icons may answer any
    // more.
    EXPECT_EQ(std::count_if(icons.begin(), icons.end(), IconExists), 0);
    EXPECT_EQ(std::count_if(listBitmaps.begin(), listBitmaps.end(),
                            [](HGDIOBJ hObject) { return GetObjectType(hObject) != 0; }),
              0);
    // wine counts no objects (GetGuiResources returns 0 there); on Windows neither count
    // may have grown.
    if (nGdiBefore != 0) {
        EXPECT_LE(GetGuiResources(hProcess, GR_GDIOBJECTS), nGdiBefore + 2);
        EXPECT_LE(GetGuiResources(hProcess, GR_USEROBJECTS), nUserBefore + 2);
    }
}

TEST(Gdi, AMovedFromIconOrImageListOwnerReleasesNothing) {
    // Declared outside the block, so they outlive the owners they are filled from.
    CIcon icon;
    CImageList list;
    HGDIOBJ hListBitmap = nullptr;
    {
        CIcon loaded(GetModuleHandleW(nullptr), IDI_MAIN, 0, 0);
        CImageList created(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0);
        IMAGEINFO info{};
        // An image has to be in the list before ImageList_GetImageInfo can report the bitmap that
        // serves as the sign of life.
        ASSERT_EQ(ImageList_AddIcon(created.Get(), loaded.Get()), 0);
        ASSERT_TRUE(ImageList_GetImageInfo(created.Get(), 0, &info));
        hListBitmap = info.hbmImage;
        icon = std::move(loaded);
        list = std::move(created);
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(created);
    }
    // The moved-from owners have ended by now. Had either still released its handle, the icon or
    // the list would be dead here.
    EXPECT_TRUE(IconExists(icon.Get()));
    EXPECT_EQ(ImageList_GetImageCount(list.Get()), 1);
    EXPECT_NE(GetObjectType(hListBitmap), 0u);

    // Read before Reset, which leaves the owner without the handle to ask about.
    const HICON hIcon = icon.Get();
    icon.Reset();
    list.Reset();
    EXPECT_FALSE(IconExists(hIcon));
    EXPECT_EQ(GetObjectType(hListBitmap), 0u);
}

TEST(Registry, TheKeyOwnerClosesItsKeyOnceWhereverItMoved) {
    constexpr const wchar_t* kPath = L"Software\\Lumisect Tests\\Registry owner";
    // Outlives created, so the query after the block shows whether the end of the moved-from owner
    // closed the key.
    CRegKey key;
    {
        CRegKey created;
        ASSERT_TRUE(created.Create(HKEY_CURRENT_USER, kPath, KEY_ALL_ACCESS));
        key = std::move(created);
        EXPECT_FALSE(created);
    }
    const HKEY hKey = key.Get();
    // With every output left out the call only tells whether the handle is still an open key.
    EXPECT_EQ(RegQueryInfoKeyW(hKey, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS)
        << "the moved-from owner closed the key";

    // A key that is not there opens as none, and the one held before is closed.
    EXPECT_FALSE(key.Open(HKEY_CURRENT_USER, L"Software\\Lumisect Tests\\No such key", KEY_READ));
    EXPECT_FALSE(key);
    // The failed Open has still closed the earlier key, so its old handle value is no longer
    // valid.
    EXPECT_EQ(RegQueryInfoKeyW(hKey, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_INVALID_HANDLE);

    // An owner that failed to open a key can be used again; this also shows that the key itself
    // outlived its closed handle.
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kPath, KEY_READ));
    EXPECT_TRUE(key);
    // Closed before the deletion, because a key that is deleted while a handle is open goes only
    // when the last handle is closed.
    key.Reset();
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, kPath), ERROR_SUCCESS);
}

} // namespace
