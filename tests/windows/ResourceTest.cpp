// The compiled resource script, linked into this executable as into Lumisect.exe: the
// pictures decode to the sizes the main dialog paints them at, the dialog templates create
// their controls where the background picture leaves room for them, and the strings,
// accelerators, icon and cursors are there with the properties the program relies on.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "DibCanvas.h"
#include "res/resource.h"

namespace {

// The null name asks for the module of the running executable, so each lookup below searches the
// resources linked into the test program itself. The handle is not counted and needs no release.
HINSTANCE Module() {
    return GetModuleHandleW(nullptr);
}

// ---------------------------------------------------------------------------------------
// Pictures

struct ComApartment {
    // S_FALSE, returned when the thread already has COM initialised, counts as success here and
    // still needs its own CoUninitialize. A real failure, such as a thread already in another
    // concurrency model, must not be balanced, which is why the destructor looks at ok.
    ComApartment() : ok(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComApartment() {
        if (ok) {
            CoUninitialize();
        }
    }
    // A copy would call CoUninitialize a second time for a single initialisation.
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    bool ok;
};

// Loads a "GIF" resource the way the main dialog does: its bytes copied into a movable
// global block, a stream over the block, the OLE picture loader. Null on any failure.
IPicture* LoadGif(int id) {
    const HRSRC found = FindResourceW(Module(), MAKEINTRESOURCEW(id), L"GIF");
    if (found == nullptr) {
        return nullptr;
    }
    const DWORD size = SizeofResource(Module(), found);
    const HGLOBAL loaded = LoadResource(Module(), found);
    // The pointer leads straight into the loaded module: it needs no unlocking or freeing, and it
    // cannot serve as the stream's memory, which has to be a global block of its own.
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (size == 0 || bytes == nullptr) {
        return nullptr;
    }
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (block == nullptr) {
        return nullptr;
    }
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    IStream* stream = nullptr;
    // TRUE hands the block to the stream, which frees it with its last reference. Only when no
    // stream comes into being does the block still belong to this function, hence the GlobalFree
    // on the failure path alone.
    if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) {
        GlobalFree(block);
        return nullptr;
    }
    IPicture* picture = nullptr;
    // The size tells the loader how many bytes of the stream belong to the picture.
    const HRESULT result = OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture,
                                          reinterpret_cast<void**>(&picture));
    // Our reference goes whether or not the load succeeded, and the global block goes with the
    // stream. A picture that is returned carries one reference, which the caller must release.
    stream->Release();
    return SUCCEEDED(result) ? picture : nullptr;
}

struct PixelSize {
    int width;
    int height;
};

// OLE gives a picture's size in HIMETRIC, hundredths of a millimetre, 2540 to the inch, so the
// screen's resolution is needed to get back to pixels. At 96 dpi a picture 390 pixels wide
// measures about 10319 units, and 10319 * 96 / 2540 = 390.01, which MulDiv rounds to 390; cutting
// off instead could lose a pixel for other sizes.
PixelSize SizeInPixels(IPicture* picture) {
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    picture->get_Width(&width);
    picture->get_Height(&height);
    const HDC screen = GetDC(nullptr);
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX);
    const int dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return {MulDiv(width, dpiX, 2540), MulDiv(height, dpiY, 2540)};
}

// The picture rendered upright into a width x height 32-bit DIB, as the dialog draws it;
// the pixels run top down, 0x00RRGGBB.
std::vector<std::uint32_t> Render(IPicture* picture, int width, int height) {
    const CDibCanvas canvas(width, height);
    // ADD_FAILURE records the failure but does not stop the calling test. The empty vector does
    // that, through the size assertion each caller makes before it indexes the pixels.
    if (!canvas.IsValid()) {
        ADD_FAILURE() << "no memory DC or DIB section for rendering";
        return {};
    }
    OLE_XSIZE_HIMETRIC sourceWidth = 0;
    OLE_YSIZE_HIMETRIC sourceHeight = 0;
    picture->get_Width(&sourceWidth);
    picture->get_Height(&sourceHeight);
    // HIMETRIC y coordinates run upwards, so the source starts at its full height and extends by a
    // negative height. With 0 and a positive height the picture would come out upside down.
    if (FAILED(picture->Render(canvas.Get(), 0, 0, width, height, 0, sourceHeight, sourceWidth,
                               -sourceHeight, nullptr))) {
        ADD_FAILURE() << "IPicture::Render failed";
        return {};
    }
    // The two pointers select the vector's range constructor, so the pixels are copied out before
    // the canvas and its bits are destroyed on return.
    const std::uint32_t* pFirst = canvas.Bits();
    return {pFirst, pFirst + canvas.PixelCount()};
}

// The rectangle is in client pixels of the main dialog, which are also pixels of the background
// picture because that one is painted at 0, 0.
struct Picture {
    int id;
    const char* name;
    int x, y, width, height; // where the main dialog paints it
};

// The pressed and raised pictures of a plate share one rectangle, since either may be painted in
// the same place. The background's 390 x 418 is repeated as plain numbers in the code below and
// has to change together with it.
const Picture kPictures[] = {
    {IDB_BACKGROUND, "background", 0, 0, 390, 418},
    {IDB_SHOW_READY, "show ready", 321, 302, 44, 44},
    {IDB_DECIMAL_ON, "decimal pressed", 69, 362, 118, 33},
    {IDB_DECIMAL_OFF, "decimal raised", 69, 362, 118, 33},
    {IDB_FRACTION_ON, "fraction pressed", 198, 362, 118, 33},
    {IDB_FRACTION_OFF, "fraction raised", 198, 362, 118, 33},
};

// Mean difference per colour channel between a picture and the part of the background
// it is painted over.
double MeanDifference(const std::vector<std::uint32_t>& background,
                      const std::vector<std::uint32_t>& overlay, const Picture& where) {
    // The caller must pass a background of 390 x 418 pixels, an overlay of exactly where.width x
    // where.height, and a rectangle that lies inside the background; no index is checked here.
    double sum = 0;
    for (int row = 0; row < where.height; ++row) {
        for (int column = 0; column < where.width; ++column) {
            // The background is indexed by its own row length of 390, the overlay by the width of
            // its rectangle. For the decimal plate at 69, 362 the first background index is 362 *
            // 390 + 69 = 141249, while the overlay's is 0.
            const std::uint32_t a =
                background[static_cast<std::size_t>((where.y + row) * 390 + where.x + column)];
            const std::uint32_t b = overlay[static_cast<std::size_t>(row * where.width + column)];
            // The shifts 0, 8 and 16 pick blue, green and red. The top byte is left out, as it
            // holds no colour.
            for (int shift = 0; shift < 24; shift += 8) {
                sum += std::abs(static_cast<int>((a >> shift) & 0xFFu) -
                                static_cast<int>((b >> shift) & 0xFFu));
            }
        }
    }
    // The result lies between 0, for identical pixels, and 255. A plate of 118 x 33 pixels
    // averages over 3 * 118 * 33 = 11682 channel values.
    return sum / (3.0 * where.width * where.height);
}

TEST(ResourcePictures, EachGifDecodesToTheSizeItIsPaintedAt) {
    // Declared first so that it is destroyed last: COM has to stay initialised until the pictures
    // are released.
    ComApartment apartment;
    ASSERT_TRUE(apartment.ok);
    for (const Picture& expected : kPictures) {
        SCOPED_TRACE(expected.name);
        IPicture* picture = LoadGif(expected.id);
        ASSERT_NE(picture, nullptr) << "GIF resource " << expected.id << " does not load";
        // The starting value is not the expected one, so a get_Type that fails without writing
        // also fails the check.
        SHORT type = PICTYPE_UNINITIALIZED;
        picture->get_Type(&type);
        EXPECT_EQ(type, PICTYPE_BITMAP);
        // The size comes from the picture itself. Render could not show a wrong one, because it
        // stretches the source to whatever size it is given.
        const PixelSize size = SizeInPixels(picture);
        EXPECT_EQ(size.width, expected.width);
        EXPECT_EQ(size.height, expected.height);
        picture->Release();
    }
}

// The state pictures are cut from renders of the background: a raised plate matches the
// background where it is painted, a pressed plate and the coloured Show icon visibly do
// not. A picture cut from the wrong place or at the wrong size fails the first check.
TEST(ResourcePictures, StatePicturesLineUpWithTheBackground) {
    ComApartment apartment;
    ASSERT_TRUE(apartment.ok);
    IPicture* backgroundPicture = LoadGif(IDB_BACKGROUND);
    ASSERT_NE(backgroundPicture, nullptr);
    const std::vector<std::uint32_t> background = Render(backgroundPicture, 390, 418);
    backgroundPicture->Release();
    // This also ends the test when Render gave back nothing, before MeanDifference reads from the
    // vector.
    ASSERT_EQ(background.size(), 390u * 418u);

    for (const Picture& state : kPictures) {
        if (state.id == IDB_BACKGROUND) {
            continue;
        }
        SCOPED_TRACE(state.name);
        IPicture* picture = LoadGif(state.id);
        ASSERT_NE(picture, nullptr);
        const std::vector<std::uint32_t> pixels = Render(picture, state.width, state.height);
        picture->Release();
        ASSERT_EQ(pixels.size(),
                  static_cast<std::size_t>(state.width) * static_cast<std::size_t>(state.height));
        const double difference = MeanDifference(background, pixels, state);
        // Only the two raised plates have to blend in. The Show icon and both pressed plates take
        // the other branch, and a mean between 4 and 12 passes for neither kind: it is too far off
        // for a raised plate and too close for a changed one.
        const bool shownAsIs = state.id == IDB_DECIMAL_OFF || state.id == IDB_FRACTION_OFF;
        if (shownAsIs) {
            EXPECT_LT(difference, 4.0) << "differs from the background where it is painted";
        } else {
            EXPECT_GT(difference, 12.0) << "looks the same as the background it replaces";
        }
    }
}

// ---------------------------------------------------------------------------------------
// Dialog templates

INT_PTR CALLBACK TrivialDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    // TRUE for WM_INITDIALOG lets the dialog manager set the initial focus; FALSE for everything
    // else leaves the message to its default handling.
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

struct DialogWindow {
    // A modeless dialog is created with all its controls before the call returns, so the checks
    // need no message loop. The window is null when creation fails, and the user of this type has
    // to test for that.
    explicit DialogWindow(int id)
        : window(
              CreateDialogParamW(Module(), MAKEINTRESOURCEW(id), nullptr, TrivialDialogProc, 0)) {}
    ~DialogWindow() {
        if (window != nullptr) {
            DestroyWindow(window);
        }
    }
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;
    HWND window;
};

std::wstring WindowText(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

std::wstring ClassName(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end()); // our texts are ASCII
}

// The two rectangles are laid out differently: units holds a size in its last two members, pixels
// holds the far edges. Both describe the same place, once as the template states it and once as it
// must appear on screen.
struct Control {
    int id;
    const wchar_t* className;
    DWORD style; // bits that must be set
    bool border; // a border: WS_BORDER, or the client edge that edits turn it into
    const wchar_t* text;
    RECT units;  // left, top, width, height in dialog units
    RECT pixels; // left, top, right, bottom in client pixels
};

// The bits shared by the edits of the main dialog. ExpectTemplate asks only that listed bits are
// set, so further style bits on a control do not fail it.
constexpr DWORD kEditStyle = ES_AUTOHSCROLL | WS_TABSTOP | WS_VISIBLE;

// In template order, which is the tab order. The pixel rectangles are the ones the
// background picture (res/art/background.svg) is drawn around.
const Control kMainControls[] = {
    {IDC_MAIN_WIDTH, L"Edit", kEditStyle, true, L"", {60, 47, 46, 12}, {90, 76, 159, 96}},
    {IDC_MAIN_HEIGHT, L"Edit", kEditStyle, true, L"", {151, 47, 46, 12}, {227, 76, 296, 96}},
    {IDC_SAW_WIDTH, L"Edit", kEditStyle, true, L"", {80, 65, 46, 12}, {120, 106, 189, 126}},
    {IDC_FEWEST_PANES,
     L"Button",
     BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE,
     false,
     L"Fewest panes",
     {134, 67, 8, 8},
     {201, 109, 213, 122}},
    {IDC_LIST_PARTS,
     L"SysListView32",
     LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_TABSTOP | WS_VISIBLE,
     true,
     L"List1",
     {18, 82, 173, 83},
     {27, 133, 287, 268}},
    {IDC_ROTATION,
     L"Button",
     BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE,
     false,
     L"Width and height can be inverted (part rotation allowed)",
     {18, 171, 8, 8},
     {27, 278, 39, 291}},
    {IDC_PART_WIDTH, L"Edit", kEditStyle, true, L"", {45, 184, 46, 12}, {68, 299, 137, 319}},
    {IDC_PART_HEIGHT, L"Edit", kEditStyle, true, L"", {45, 201, 46, 12}, {68, 327, 137, 347}},
};

// The edit has the same id as the part width edit of the main dialog, which does no harm because
// ids need to be distinct only within one dialog. The label's id of -1 is the usual one for a
// static that no code addresses.
const Control kPartCountControls[] = {
    {IDC_PART_WIDTH,
     L"Edit",
     ES_NUMBER | WS_TABSTOP | WS_VISIBLE,
     true,
     L"",
     {122, 8, 18, 12},
     {183, 13, 210, 33}},
    {IDOK,
     L"Button",
     BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE,
     false,
     L"OK",
     {49, 24, 50, 14},
     {74, 39, 149, 62}},
    {-1,
     L"Static",
     SS_LEFT | WS_VISIBLE,
     false,
     L"Enter the number of individual parts",
     {7, 9, 112, 8},
     {11, 15, 179, 28}},
};

// The controls pointer refers to one of the static tables above and is not owned. The table's
// order matters, because the controls are compared one after the other in the order of the
// window's children.
struct Template {
    int id;
    const wchar_t* caption;
    DWORD style;
    SIZE units; // client size in dialog units
    const Control* controls;
    std::size_t controlCount;
};

// A failed ASSERT returns from this function only, and the DialogWindow still destroys the dialog
// on the way out.
void ExpectTemplate(const Template& expected) {
    const DialogWindow dialog(expected.id);
    ASSERT_NE(dialog.window, nullptr)
        << "template " << expected.id << " does not create, error " << GetLastError();
    const HWND window = dialog.window;
    EXPECT_EQ(Narrow(WindowText(window)), Narrow(expected.caption));
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    EXPECT_EQ(style & expected.style, expected.style) << std::hex << style;
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0u) << std::hex << style;

    // MS Sans Serif 8 with its 6 x 13 base units: the pixel places of the background picture
    // follow from these.
    LOGFONTW font{};
    // A null result would mean that the dialog uses the system font, whose different base units
    // would shift all the pixel places.
    const auto fontHandle = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    ASSERT_NE(fontHandle, nullptr);
    ASSERT_NE(GetObjectW(fontHandle, sizeof(font), &font), 0);
    EXPECT_EQ(Narrow(font.lfFaceName), "MS Sans Serif");
    // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
    // base height, so mapping 4 x 8 units yields the base units themselves.
    RECT baseUnits{0, 0, 4, 8};
    ASSERT_TRUE(MapDialogRect(window, &baseUnits));
    EXPECT_EQ(baseUnits.right, 6);
    EXPECT_EQ(baseUnits.bottom, 13);

    // With the origin at 0, 0 the mapped right and bottom are the size. For the main dialog, 274 x
    // 265 units become 274 * 6 / 4 = 411 by 265 * 13 / 8 = 430.6, rounded to 431 pixels.
    RECT size{0, 0, expected.units.cx, expected.units.cy};
    MapDialogRect(window, &size);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);

    // The children are walked as siblings rather than looked up by id. That checks the tab order
    // too, and it reaches the label whose id is -1.
    HWND child = GetWindow(window, GW_CHILD);
    for (std::size_t i = 0; i < expected.controlCount; ++i) {
        const Control& control = expected.controls[i];
        SCOPED_TRACE("control " + std::to_string(control.id));
        ASSERT_NE(child, nullptr) << "fewer controls than expected";
        EXPECT_EQ(GetDlgCtrlID(child), control.id);
        // Window class names are compared without regard to case, as Windows itself treats them.
        EXPECT_EQ(_wcsicmp(ClassName(child).c_str(), control.className), 0)
            << Narrow(ClassName(child));
        const auto childStyle = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
        const auto childExStyle = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_EXSTYLE));
        EXPECT_EQ(childStyle & control.style, control.style) << std::hex << childStyle;
        // The button type is a number in the low bits, not a set of flags, so the test above is
        // too weak for it: BS_AUTOCHECKBOX is 3 and contains the bit of BS_DEFPUSHBUTTON, which is
        // 1. A check box would pass as a default button without this comparison.
        if (std::wcscmp(control.className, L"Button") == 0) {
            EXPECT_EQ(childStyle & BS_TYPEMASK, control.style & BS_TYPEMASK);
        }
        if (control.border) {
            EXPECT_TRUE((childStyle & WS_BORDER) != 0 || (childExStyle & WS_EX_CLIENTEDGE) != 0);
        }
        EXPECT_EQ(Narrow(WindowText(child)), Narrow(control.text));

        // The dialog manager converts origin and size, not the far edges, from dialog units.
        RECT units = control.units;
        // For the saw width edit, top 65 gives 105.6, rounded to 106, and height 12 gives 19.5,
        // rounded to 20, so its bottom is 126. Mapping the far edge 77 directly would give 125.1
        // and miss by a pixel.
        MapDialogRect(window, &units);
        const RECT mapped{units.left, units.top, units.left + units.right,
                          units.top + units.bottom};
        RECT actual{};
        GetWindowRect(child, &actual);
        // The rectangle is passed as its two corner points, which are moved from screen
        // coordinates, meant by the null window, to client coordinates of the dialog.
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&actual), 2);
        // The first comparison holds the control to its dialog units, the four after it to the
        // fixed pixels. A template moved together with its units here would still fail against the
        // pixels.
        EXPECT_TRUE(EqualRect(&actual, &mapped));
        EXPECT_EQ(actual.left, control.pixels.left);
        EXPECT_EQ(actual.top, control.pixels.top);
        EXPECT_EQ(actual.right, control.pixels.right);
        EXPECT_EQ(actual.bottom, control.pixels.bottom);
        child = GetWindow(child, GW_HWNDNEXT);
    }
    // After the last expected control the walk must have run out of siblings.
    EXPECT_EQ(child, nullptr) << "more controls than expected";
}

class ResourceDialogs : public testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp, and the test body is then not run.
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "no DISPLAY: tools/test windows starts an Xvfb for these tests";
        }
        // The list view's class has to be registered before the main template is created.
        // Otherwise its control cannot be made, and CreateDialogParamW returns null for the whole
        // dialog.
        INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_LISTVIEW_CLASSES};
        ASSERT_TRUE(InitCommonControlsEx(&classes));
    }
};

TEST_F(ResourceDialogs, MainDialogPlacesItsControlsWhereThePictureLeavesRoom) {
    ExpectTemplate({IDD_MAIN,
                    L"Lumisect v1.5",
                    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                    {274, 265},
                    kMainControls,
                    std::size(kMainControls)});
}

TEST_F(ResourceDialogs, PartCountDialog) {
    ExpectTemplate({IDD_PART_COUNT,
                    L"Number of individual parts",
                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                    {147, 45},
                    kPartCountControls,
                    std::size(kPartCountControls)});
}

// ---------------------------------------------------------------------------------------
// Strings, accelerators, icon, cursors

std::wstring LoadText(UINT id) {
    wchar_t text[128] = {};
    // The length excludes the terminator and is 0 when there is no such string, so a missing id
    // yields an empty text. The row for 32778 below is therefore met when that id has no string.
    const int length = LoadStringW(Module(), id, text, 128);
    return std::wstring(text, static_cast<std::size_t>(length));
}

TEST(ResourceStrings, CommandNamesAndTheAboutItem) {
    const struct {
        UINT id;
        const char* text;
    } strings[] = {
        {IDS_ABOUTBOX, "&About Lumisect..."},
        {ID_ADD, "Add"},
        {ID_REPLACE, "Replace"},
        {ID_DELETE, "Delete"},
        {ID_NEW, "New"},
        {ID_OPEN, "Open"},
        {ID_SAVE, "Save"},
        {ID_CALCULATE, "Calculate"},
        {ID_SHOW, "Show"},
        {ID_EXIT, "Exit"},
        {32778, ""},
        {ID_STOCK, "Stock"},
        {IDS_STOCK_MENU, "&Stock..."},
        {IDS_RULES_MENU, "Cutting &rules..."},
    };
    for (const auto& expected : strings) {
        EXPECT_EQ(Narrow(LoadText(expected.id)), expected.text) << "string " << expected.id;
    }
}

TEST(ResourceAccelerators, ExactlyCtrlAAndCtrlRAndCtrlD) {
    const HACCEL table = LoadAcceleratorsW(Module(), MAKEINTRESOURCEW(IDR_ACCELERATOR));
    ASSERT_NE(table, nullptr);
    ACCEL entries[8] = {};
    // With no destination the call returns the number of entries in the table. This catches a
    // longer table, which a copy limited to the array's size could cut short.
    ASSERT_EQ(CopyAcceleratorTableW(table, nullptr, 0), 3);
    ASSERT_EQ(CopyAcceleratorTableW(table, entries, 8), 3);
    const struct {
        WORD key;
        WORD command;
    } expected[] = {{'A', ID_ADD}, {'R', ID_REPLACE}, {'D', ID_DELETE}};
    // The entries are compared by index, so the order in the table counts as well.
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(static_cast<char>(expected[i].key));
        EXPECT_EQ(entries[i].key, expected[i].key);
        EXPECT_EQ(entries[i].cmd, expected[i].command);
        // With FVIRTKEY set the key is a virtual key code, and for letters that code equals the
        // capital letter. The mask includes Shift and Alt so that a combination requiring them
        // fails, and leaves other flag bits out of the comparison.
        EXPECT_EQ(entries[i].fVirt & (FVIRTKEY | FCONTROL | FSHIFT | FALT), FVIRTKEY | FCONTROL);
    }
    DestroyAcceleratorTable(table);
}

// The icon group must hold each size itself, not leave 16 and 48 to scaling of the 32.
TEST(ResourceIcons, ApplicationIconHasItsOwnImageAt16And32And48) {
    const HRSRC group = FindResourceW(Module(), MAKEINTRESOURCEW(IDI_MAIN), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    auto* directory = static_cast<BYTE*>(LockResource(LoadResource(Module(), group)));
    ASSERT_NE(directory, nullptr);
    for (const int size : {16, 32, 48}) {
        SCOPED_TRACE(size);
        // The lookup returns the image that fits best, not necessarily one of the size asked for.
        // If 48 were absent it would still give an id, and the bitmap's size further down would
        // reveal it.
        const int iconId =
            LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
        const HRSRC image = FindResourceW(Module(), MAKEINTRESOURCEW(iconId), RT_ICON);
        ASSERT_NE(image, nullptr);
        auto* bits = static_cast<BYTE*>(LockResource(LoadResource(Module(), image)));
        // The zero width and height, without LR_DEFAULTSIZE, keep the size of the resource. Asking
        // for a size here would scale the image and make the check below pass for any of them.
        // 0x00030000 is the format version the function requires.
        const HICON icon = CreateIconFromResourceEx(bits, SizeofResource(Module(), image), TRUE,
                                                    0x00030000, 0, 0, LR_DEFAULTCOLOR);
        ASSERT_NE(icon, nullptr);
        ICONINFO info{};
        // GetIconInfo makes new bitmaps for the caller, so both are deleted below in addition to
        // the icon.
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bitmap{};
        GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
        EXPECT_EQ(bitmap.bmWidth, size);
        EXPECT_EQ(bitmap.bmHeight, size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
    // This goes by the way a program normally loads its icon. The handle is shared and must not be
    // destroyed, unlike the icons created in the loop.
    const HICON loaded = LoadIconW(Module(), MAKEINTRESOURCEW(IDI_MAIN));
    EXPECT_NE(loaded, nullptr);
}

// Whether the pixel at x, y of a cursor is drawn: its AND mask bit is clear there.
bool MaskIsOpaqueAt(HBITMAP mask, int x, int y) {
    const HDC dc = CreateCompatibleDC(nullptr);
    // A bitmap can be selected into only one device context at a time, and one that is selected
    // cannot be deleted. It is therefore swapped out again before the function returns, which
    // leaves the mask to the caller to delete.
    const HGDIOBJ previous = SelectObject(dc, mask);
    const COLORREF pixel = GetPixel(dc, x, y);
    SelectObject(dc, previous);
    DeleteDC(dc);
    // In a monochrome mask a clear bit reads as black and a set bit as white.
    return pixel == RGB(0, 0, 0);
}

TEST(ResourceCursors, HotSpotsAreOnTheFingertipAndInTheCircle) {
    const struct {
        int id;
        const char* name;
        DWORD hotX, hotY;
    } cursors[] = {{IDC_CURSOR_HAND, "hand", 12, 1}, {IDC_CURSOR_NO, "no", 15, 15}};
    for (const auto& expected : cursors) {
        SCOPED_TRACE(expected.name);
        // A cursor loaded this way is shared, so only the bitmaps from GetIconInfo are deleted in
        // this loop.
        const HCURSOR cursor = LoadCursorW(Module(), MAKEINTRESOURCEW(expected.id));
        ASSERT_NE(cursor, nullptr);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(cursor, &info));
        // False marks a cursor, for which the hot spot is the one stored in the resource; an
        // icon's is always its centre.
        EXPECT_FALSE(info.fIcon);
        EXPECT_EQ(info.xHotspot, expected.hotX);
        EXPECT_EQ(info.yHotspot, expected.hotY);
        BITMAP mask{};
        GetObjectW(info.hbmMask, sizeof(mask), &mask);
        EXPECT_EQ(mask.bmWidth, 32);
        // A colour cursor has its own colour bitmap and a mask of 32 rows; a monochrome one
        // stacks its AND and XOR masks into 64.
        EXPECT_EQ(mask.bmHeight, info.hbmColor != nullptr ? 32 : 64);
        // The hot spot's coordinates serve for both mask layouts, because a stacked mask has its
        // AND half on top, in rows 0 to 31.
        EXPECT_TRUE(MaskIsOpaqueAt(info.hbmMask, static_cast<int>(expected.hotX),
                                   static_cast<int>(expected.hotY)))
            << "the hot spot is on a transparent pixel";
        // The colour bitmap is null for a monochrome cursor, while the mask exists for either
        // kind.
        if (info.hbmColor != nullptr) {
            DeleteObject(info.hbmColor);
        }
        DeleteObject(info.hbmMask);
    }
}

} // namespace
