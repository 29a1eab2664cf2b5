// framework/controls/CPaneMDEF.cpp
#include "framework/controls/CPaneMDEF.h"

#include "framework/controls/CTearOffMenu.h"
#include "framework/views/CPane.h"
#include "framework/windows/CDesktop.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/windows/Windows.h"

DEFINE_CLASS_INFO(CPaneMDEF, CMenuDefProc)

namespace {
constexpr uint32_t kOutlinePause = 6;   // ticks the outline shows on each pass
}

void CPaneMDEF::IPaneMDEF(int16_t aMDEFid, CPane* aPane, CTearOffMenu* aTearOffMenu) {
    IMenuDefProc(aMDEFid);
    pane = aPane;
    tearOffMenu = aTearOffMenu;
}

void CPaneMDEF::SizeMenu(MenuHandle menu) {
    int16_t width = 0, height = 0;
    pane->GetLengths(&width, &height);
    (*menu)->menuWidth = width;
    (*menu)->menuHeight = height;
}

void CPaneMDEF::SetupQuickDraw(const Rect* menuRect) {
    GetPort(&savedPort);
    gDesktop->Prepare();
    LongRect frame{};
    pane->GetFrame(&frame);
    Rect frameRect{};
    LongToQDRect(&frame, &frameRect);
    // The desktop's port keeps global coordinates at its own origin (where the desktop's
    // bounds lie in it); the pane's frame is laid over the menu from there.
    const Rect& port = qd.thePort->portRect;
    savedOrigin = Point{port.top, port.left};
    savedClip = NewRgn();
    GetClip(savedClip);
    SetOrigin(static_cast<int16_t>(frameRect.left - menuRect->left + savedOrigin.h),
              static_cast<int16_t>(frameRect.top - menuRect->top + savedOrigin.v));
    ClipRect(&frameRect);
    CView::cPreparedView = pane;
}

void CPaneMDEF::RestoreQuickDraw() {
    SetOrigin(savedOrigin.h, savedOrigin.v);
    SetClip(savedClip);
    DisposeRgn(savedClip);
    savedClip = nullptr;
    MacSetPort(savedPort);
    CView::cPreparedView = nullptr;
}

void CPaneMDEF::DrawMenu(MenuHandle menu, Rect* menuRect) {
    SetupQuickDraw(menuRect);
    pane->RestoreEnvironment();
    LongRect frame{};
    pane->GetFrame(&frame);
    Rect frameRect{};
    LongToQDRect(&frame, &frameRect);
    pane->Draw(&frameRect);
    if (((*menu)->enableFlags & 1) == 0) {
        // Dimmed: every other pixel cleared.
        PenPat(&gCarbonGray);
        PenMode(patBic);
        PaintRect(&frameRect);
        PenNormal();
    }
    RestoreQuickDraw();
}

Boolean CPaneMDEF::PtInTearRgn(Point pt, const Rect* menuRect) {
    if (pt.v <= kTearTop) return false;
    return pt.h < menuRect->left - kTearDistance || pt.h > menuRect->right + kTearDistance ||
           pt.v > menuRect->bottom + kTearDistance;
}

void CPaneMDEF::TearOffMenu(Rect* menuRect, Point mousePt) {
    if (tearOffMenu == nullptr || !PtInTearRgn(mousePt, menuRect)) return;
    // Only a drag tears off: the Menu Manager also asks for the item once the button is
    // up, and a menu left open after a click is chosen from without the button.
    if (!Button()) return;
    gDesktop->Prepare();
    GrafPtr port = qd.thePort;
    const Rect portRect = port->portRect;
    SetOrigin(0, 0);   // global coordinates, whatever the port held before
    RgnHandle clip = NewRgn();
    GetClip(clip);
    PenNormal();
    PenPat(&gCarbonGray);
    PenMode(patXor);
    SetClip(GetGrayRgn());   // the outline may cross every screen
    Rect margins{};
    tearOffMenu->GetMargins(&margins);
    Point pt = mousePt;
    do {
        Rect outline{static_cast<int16_t>(menuRect->top - margins.top), static_cast<int16_t>(menuRect->left - margins.left),
                     static_cast<int16_t>(menuRect->bottom + margins.bottom),
                     static_cast<int16_t>(menuRect->right + margins.right)};
        OffsetRect(&outline, static_cast<int16_t>(pt.h - menuRect->left), static_cast<int16_t>(pt.v - menuRect->top));
        FrameRect(&outline);
        Delay(kOutlinePause, nullptr);
        FrameRect(&outline);   // the second frame erases the first
        GetMouse(&pt);
    } while (StillDown() && PtInTearRgn(pt, menuRect));
    PenNormal();
    SetClip(clip);
    DisposeRgn(clip);
    SetOrigin(portRect.left, portRect.top);
    CView::ForceNextPrepare();
    if (PtInTearRgn(pt, menuRect)) tearOffMenu->TornOff(pt);
}
