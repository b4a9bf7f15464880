// The program's GIF pictures loaded from this executable's resources (the resource script is
// linked in as into Lumisect.exe) and drawn into a 32-bit DIB section, compared with pixels
// read from res/pictures/ with an image tool.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "DibCanvas.h"
#include "app/GifPicture.h"
#include "res/resource.h"

namespace {

constexpr std::uint32_t kFill = 0x00FF00FFu; // magenta: in none of the pictures

struct Sample {
    int x, y;
    std::uint32_t rgb;
};

// Read from the GIF files. Top against bottom and left against right differ, so a picture
// drawn flipped or mirrored fails.
const Sample kBackgroundSamples[] = {
    {5, 5, 0x10202E},      {195, 10, 0x3A556B}, {195, 400, 0x122331}, {30, 200, 0x1F3843},
    {360, 200, 0x334D63},  {100, 100, 0x4B687F}, {300, 380, 0xC9D7E2},
};
const Sample kShowReadySamples[] = {
    {2, 2, 0x273C50},   {22, 22, 0xBFE7C3}, {10, 30, 0x253A4D},
    {30, 10, 0x8494A1}, {22, 5, 0x7CC6EE},  {22, 40, 0x223749},
};

TEST(GifPicture, DrawsTheResourcePicturesUprightAtTheGivenPlace) {
    struct Case {
        UINT id;
        int width, height;
        const Sample* samples;
        std::size_t count;
    };
    const Case cases[] = {
        {IDB_BACKGROUND, 390, 418, kBackgroundSamples, std::size(kBackgroundSamples)},
        {IDB_SHOW_READY, 44, 44, kShowReadySamples, std::size(kShowReadySamples)},
    };
    constexpr int kLeft = 7;
    constexpr int kTop = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CGifPicture picture;
        ASSERT_TRUE(picture.Load(L"GIF", c.id));
        EXPECT_TRUE(picture.IsLoaded());
        CDibCanvas canvas(c.width + 2 * kLeft, c.height + 2 * kTop, nullptr, kFill);
        ASSERT_TRUE(canvas.IsValid());
        ASSERT_TRUE(picture.Draw(canvas.Get(), kLeft, kTop, c.width, c.height));
        for (std::size_t i = 0; i < c.count; ++i) {
            const Sample& s = c.samples[i];
            EXPECT_EQ(canvas.Pixel(kLeft + s.x, kTop + s.y), s.rgb)
                << "at " << s.x << ", " << s.y;
        }
        // Exactly the rectangle asked for: the pixels around it keep the fill.
        EXPECT_EQ(canvas.Pixel(kLeft - 1, kTop), kFill);
        EXPECT_EQ(canvas.Pixel(kLeft, kTop - 1), kFill);
        EXPECT_EQ(canvas.Pixel(kLeft + c.width, kTop + c.height - 1), kFill);
        EXPECT_EQ(canvas.Pixel(kLeft + c.width - 1, kTop + c.height), kFill);
        EXPECT_NE(canvas.Pixel(kLeft + c.width - 1, kTop + c.height - 1), kFill);
    }
}

TEST(GifPicture, StretchesToTheRectangle) {
    CGifPicture picture;
    ASSERT_TRUE(picture.Load(L"GIF", IDB_SHOW_READY));
    CDibCanvas canvas(88, 88, nullptr, kFill);
    ASSERT_TRUE(canvas.IsValid());
    ASSERT_TRUE(picture.Draw(canvas.Get(), 0, 0, 88, 88));
    for (const Sample& s : kShowReadySamples) {
        EXPECT_EQ(canvas.Pixel(2 * s.x, 2 * s.y), s.rgb) << "at " << s.x << ", " << s.y;
    }
}

TEST(GifPicture, WhatCannotBeLoadedLeavesNothingToDraw) {
    struct Case {
        const char* what;
        const wchar_t* typeName;
        UINT id;
    };
    const Case cases[] = {
        {"no resource of that id", L"GIF", 999},
        {"a picture asked for under another type", L"AVI", IDB_BACKGROUND},
        {"a resource that is no picture", RT_DIALOG, IDD_MAIN},
    };
    CDibCanvas canvas(4, 4, nullptr, kFill);
    ASSERT_TRUE(canvas.IsValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGifPicture picture;
        // Loaded before: a failing load still lets the old picture go.
        ASSERT_TRUE(picture.Load(L"GIF", IDB_SHOW_READY));
        EXPECT_FALSE(picture.Load(c.typeName, c.id));
        EXPECT_FALSE(picture.IsLoaded());
        EXPECT_FALSE(picture.Draw(canvas.Get(), 0, 0, 4, 4));
        EXPECT_EQ(canvas.Pixel(1, 1), kFill);
    }
    CGifPicture never;
    EXPECT_FALSE(never.Draw(canvas.Get(), 0, 0, 4, 4));
}

// The picture's last reference goes with Free, with a second Load and with the destructor:
// our extra reference is then the only one left, and releasing it gives 0. The picture owns
// its bitmap, which goes with the last reference.
TEST(GifPicture, LetsThePictureGoOnFreeReloadAndDestruction) {
    enum class Way { Free, Reload, Destroy };
    for (const Way way : {Way::Free, Way::Reload, Way::Destroy}) {
        SCOPED_TRACE(static_cast<int>(way));
        IPicture* pFirst = nullptr;
        OLE_HANDLE hBitmap = 0;
        {
            CGifPicture picture;
            ASSERT_TRUE(picture.Load(L"GIF", IDB_SHOW_READY));
            pFirst = picture.GetPicture();
            ASSERT_NE(pFirst, nullptr);
            pFirst->AddRef();
            ASSERT_TRUE(SUCCEEDED(pFirst->get_Handle(&hBitmap)));
            if (way == Way::Free) {
                picture.Free();
                EXPECT_FALSE(picture.IsLoaded());
                EXPECT_EQ(picture.GetPicture(), nullptr);
            } else if (way == Way::Reload) {
                ASSERT_TRUE(picture.Load(L"GIF", IDB_BACKGROUND));
                EXPECT_NE(picture.GetPicture(), pFirst);
            }
        }
        const HGDIOBJ hObject = reinterpret_cast<HGDIOBJ>(static_cast<UINT_PTR>(hBitmap));
        EXPECT_EQ(GetObjectType(hObject), static_cast<DWORD>(OBJ_BITMAP));
        EXPECT_EQ(pFirst->Release(), 0u);
        EXPECT_EQ(GetObjectType(hObject), 0u) << "the picture's bitmap outlived it";
    }
}

} // namespace
