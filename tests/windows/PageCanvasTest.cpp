// The printouts' page canvas on a memory device context: it draws with tools of the colours
// asked for, and whatever it made is deleted, a layer's pens when the layer ends and the rest
// when the canvas goes, each after what was selected before is selected back.
#include "DibCanvas.h"

#include "result/GdiPageCanvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

bool Exists(HGDIOBJ hObject) {
    return GetObjectType(hObject) != 0;
}

TEST(GdiPageCanvas, DrawsInTheColoursAskedForAndLeavesTheDeviceContextAsItFoundIt) {
    const CDibCanvas dib(60, 40, nullptr, 0xFFFFFF);
    ASSERT_TRUE(dib.IsValid());
    const HDC hDC = dib.Get();
    const HGDIOBJ hPen = GetCurrentObject(hDC, OBJ_PEN);
    const HGDIOBJ hBrush = GetCurrentObject(hDC, OBJ_BRUSH);
    const HGDIOBJ hFont = GetCurrentObject(hDC, OBJ_FONT);

    const lumisect::PageColour red{1, 0, 0};
    const lumisect::PageColour blue{0, 0, 1};
    std::vector<HGDIOBJ> made;
    {
        CGdiPageCanvas canvas(hDC);
        canvas.SelectTools({0, 0, 0}, {1, 1, 1});
        canvas.UseFont({"Arial", 12, 400});
        made.push_back(GetCurrentObject(hDC, OBJ_FONT));
        canvas.UseFont({"Arial", 14, 700});
        EXPECT_FALSE(Exists(made.back())) << "the font before is deleted once replaced";
        made.push_back(GetCurrentObject(hDC, OBJ_FONT));
        canvas.Rectangle({10, 10, 20, 20}, red, blue, 1);
        made.push_back(GetCurrentObject(hDC, OBJ_PEN));
        made.push_back(GetCurrentObject(hDC, OBJ_BRUSH));
        EXPECT_EQ(GetPixel(hDC, 15, 15), RGB(255, 0, 0));
        EXPECT_EQ(GetPixel(hDC, 10, 15), RGB(0, 0, 255));

        canvas.BeginLayer();
        canvas.Line({40, 5}, {40, 35}, blue, 3, true);
        const HGDIOBJ hLayerPen = GetCurrentObject(hDC, OBJ_PEN);
        EXPECT_EQ(GetPixel(hDC, 40, 20), RGB(0, 0, 255));
        canvas.TextOnGround(45, 5, "1", red, {1, 1, 1});
        EXPECT_EQ(GetBkMode(hDC), OPAQUE);
        canvas.EndLayer();
        EXPECT_FALSE(Exists(hLayerPen)) << "a layer's pen outlives it";
        EXPECT_EQ(GetCurrentObject(hDC, OBJ_PEN), made[2]);
        EXPECT_EQ(GetBkMode(hDC), TRANSPARENT);
        // Asked for again, a pen of the layer is made again.
        canvas.Line({50, 5}, {50, 35}, blue, 3, true);
        made.push_back(GetCurrentObject(hDC, OBJ_PEN));
        EXPECT_NE(made.back(), made[2]);
    }
    EXPECT_EQ(GetCurrentObject(hDC, OBJ_PEN), hPen);
    EXPECT_EQ(GetCurrentObject(hDC, OBJ_BRUSH), hBrush);
    EXPECT_EQ(GetCurrentObject(hDC, OBJ_FONT), hFont);
    for (std::size_t i = 0; i < made.size(); ++i) {
        EXPECT_FALSE(Exists(made[i])) << "object " << i << " left behind";
    }
}

} // namespace
