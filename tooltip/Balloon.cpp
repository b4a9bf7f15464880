/*
 * Turns the outline numbers of a balloon into GDI regions and gives them to the tip window.
 * PlaceAndShapeBalloon moves the window first, converts the cursor to client coordinates, then
 * builds the balloon region, the shadow from it, and their union as the window's shape. The caller
 * keeps the balloon and shadow regions for painting, where DrawBalloonShadow uses the latter.
 */
#include "tooltip/Balloon.h"

namespace {

// CombineRgn writes into a region that already exists, so its destinations start as empty ones.
CRgn EmptyRgn() {
    return CRgn(CreateRectRgn(0, 0, 0, 0));
}

} // namespace

SIZE PrimaryScreenSize() {
    const CClientDC screen(nullptr);
    if (screen.Get() == nullptr) {
        return SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    return SIZE{GetDeviceCaps(screen.Get(), HORZRES), GetDeviceCaps(screen.Get(), VERTRES)};
}

CRgn MakeBalloonRgn(const lumisect::BalloonOutline& outline) {
    const lumisect::RectEdges& b = outline.bodyRegion;
    CRgn body(outline.roundCorners ? CreateRoundRectRgn(b.left, b.top, b.right, b.bottom,
                                                        outline.ellipseWidth, outline.ellipseHeight)
                                   : CreateRectRgn(b.left, b.top, b.right, b.bottom));
    // A null body means GDI failed and is passed on for the caller to test.
    if (!body || !outline.hasPointer) {
        return body;
    }
    POINT triangle[3];
    for (int i = 0; i < 3; ++i) {
        const auto& corner = outline.pointer[static_cast<std::size_t>(i)];
        triangle[i] = POINT{corner.x, corner.y};
    }
    // If the triangle cannot be made, the balloon is still returned, as its body alone.
    const CRgn pointer(CreatePolygonRgn(triangle, 3, ALTERNATE));
    if (pointer) {
        CombineRgn(body.Get(), body.Get(), pointer.Get(), RGN_OR);
    }
    return body;
}

CRgn MakeShadowRgn(HRGN hTipRgn, const lumisect::BalloonOutline& outline) {
    CRgn shadow = EmptyRgn();
    if (!outline.hasShadow || hTipRgn == nullptr || !shadow) {
        return shadow;
    }
    // RGN_COPY ignores the second source. Moving the copy leaves the caller's balloon region where
    // it is.
    CombineRgn(shadow.Get(), hTipRgn, nullptr, RGN_COPY);
    OffsetRgn(shadow.Get(), outline.shadowDx, outline.shadowDy);
    return shadow;
}

lumisect::BalloonPlacement PlaceAndShapeBalloon(HWND hWnd, POINT cursor, int w, int h,
                                                unsigned side, unsigned tipStyle,
                                                const lumisect::BalloonMetrics& metrics,
                                                CRgn& tipRgn, CRgn& shadowRgn) {
    return PlaceAndShapeBalloon(hWnd, cursor, w, h, PrimaryScreenSize(), side, tipStyle, metrics,
                                tipRgn, shadowRgn);
}

lumisect::BalloonPlacement PlaceAndShapeBalloon(HWND hWnd, POINT cursor, int w, int h, SIZE screen,
                                                unsigned side, unsigned tipStyle,
                                                const lumisect::BalloonMetrics& metrics,
                                                CRgn& tipRgn, CRgn& shadowRgn) {
    const lumisect::BalloonPlacement placement = lumisect::PlaceBalloon(
        {cursor.x, cursor.y}, w, h, screen.cx, screen.cy, side, tipStyle, metrics);
    // The window is topmost by its style; its place among the topmost ones stays.
    SetWindowPos(hWnd, nullptr, placement.window.left, placement.window.top, placement.windowWidth,
                 placement.windowHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOCOPYBITS);

    // Must follow SetWindowPos: ScreenToClient works from the window's current position, so an
    // earlier conversion would aim the pointer relative to the old place.
    POINT tip = cursor;
    ScreenToClient(hWnd, &tip);
    const lumisect::BalloonOutline outline =
        lumisect::BalloonOutlineOf(placement.bodyWidth, placement.bodyHeight, {tip.x, tip.y},
                                   placement.usedSide, tipStyle, metrics);
    tipRgn = MakeBalloonRgn(outline);
    shadowRgn = MakeShadowRgn(tipRgn.Get(), outline);

    // A third region is needed because a successful SetWindowRgn takes the handle over, while
    // tipRgn and shadowRgn must stay usable by the caller. If it fails, the handle is not released
    // and stays with this object.
    CRgn window = EmptyRgn();
    if (window && tipRgn) {
        CombineRgn(window.Get(), tipRgn.Get(), nullptr, RGN_COPY);
        if (outline.hasShadow) {
            CombineRgn(window.Get(), window.Get(), shadowRgn.Get(), RGN_OR);
        }
        // From here on the region belongs to the window.
        if (SetWindowRgn(hWnd, window.Get(), FALSE) != 0) {
            window.Release();
        }
    }
    return placement;
}

void DrawBalloonShadow(HDC hDC, HRGN hShadowRgn, COLORREF colour) {
    if (hShadowRgn == nullptr) {
        return;
    }
    const CBrush brush(colour);
    if (!brush) {
        return;
    }
    // ANDing can darken a pixel but not lighten it: with colour 0x808080, white becomes 0x808080
    // and black stays black.
    const int previous = SetROP2(hDC, R2_MASKPEN);
    FillRgn(hDC, hShadowRgn, brush.Get());
    // SetROP2 returns 0 on failure, which is not a mode that could be put back.
    if (previous != 0) {
        SetROP2(hDC, previous);
    }
}
