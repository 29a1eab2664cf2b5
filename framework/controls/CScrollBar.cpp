// framework/controls/CScrollBar.cpp
#include "framework/controls/CScrollBar.h"

#include <cstring>

#include "framework/controls/CScrollPane.h"
#include "framework/core/AppHooks.h"
#include "framework/core/CanFail.h"
#include "framework/core/Failure.h"
#include "framework/views/ShellForViews.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/windows/Windows.h"

// Runs a Toolbox scroll bar control as a view inside its enclosure. Draw shows the control only
// while the bar is active, its enclosure is enabled and nothing is printing; otherwise it draws an
// empty box. Activate therefore only invalidates and leaves showing the control to Draw, while
// Deactivate marks it hidden and draws the box at once. After a click, an enclosing scroll pane
// adjusts its maximum.
DEFINE_CLASS_INFO(CScrollBar, CControl)

namespace {

constexpr int kScrollBarCNTLVisibleOffset = 10;

int16_t ScrollReadWord(Handle h, int offset) {
    int16_t w;
    std::memcpy(&w, *h + offset, sizeof w);
    return w;
}
void ScrollWriteWord(Handle h, int offset, int16_t w) { std::memcpy(*h + offset, &w, sizeof w); }

}  // namespace

void CScrollBar::IScrollBar(CView* anEnclosure, CBureaucrat* aSupervisor, Orientation anOrientation,
                            int16_t aLength, int16_t aHEncl, int16_t aVEncl) {
    IView(anEnclosure, aSupervisor);
    lastTask = nullptr;
    border = nullptr;
    macPort = anEnclosure->GetMacPort();
    MacSetPort(macPort);
    SetOrigin(0, 0);
    // The port and origin were set directly, so the next Prepare must set them up again.
    ForceNextPrepare();

    // The control is made hidden and shown below as the resource asks.
    Handle res = GetResourceCanFail('CNTL', kScrollBarCNTL);
    FailNILRes(res);
    const int16_t savedVisible = ScrollReadWord(res, kScrollBarCNTLVisibleOffset);
    // Changes the resource in memory, which GetNewControl reads, so the control is not drawn
    // before it has its place and size.
    ScrollWriteWord(res, kScrollBarCNTLVisibleOffset, 0);
    const Boolean savedAlloc = SetAllocation(true);
    controlHandle = GetNewControl(kScrollBarCNTL, reinterpret_cast<WindowPtr>(macPort));
    SetAllocation(savedAlloc);
    // Put back before FailNIL raises the failure; otherwise the loaded resource would go on making
    // hidden controls.
    if (controlHandle == nullptr) ScrollWriteWord(res, kScrollBarCNTLVisibleOffset, savedVisible);
    FailNIL(controlHandle);

    visible = false;
    active = true;
    wantsClicks = true;
    redrawAllOnResize = true;
    horizEncl = aHEncl;
    vertEncl = aVEncl;
    orientation = anOrientation;
    thumbFunc = nullptr;
    if (orientation == HORIZONTAL) {
        width = aLength;
        height = kScrollBarThickness;
        horizSizing = sizELASTIC;
        vertSizing = sizFIXEDBOTTOM;
    } else {
        width = kScrollBarThickness;
        height = aLength;
        horizSizing = sizFIXEDRIGHT;
        vertSizing = sizELASTIC;
    }
    printClip = clipFRAME;
    printing = false;
    CalcFrame();
    CalcAperture();
    environment = nullptr;
    anEnclosure->AddSubview(this);

    // Lets code that holds only the control find its way back to this object.
    SetControlReference(controlHandle, reinterpret_cast<intptr_t>(this));
    // The control's place in the window is the negated origin: an origin of (-100, -20) puts it at
    // (100, 20).
    MoveControl(controlHandle, static_cast<int16_t>(-horizOrigin), static_cast<int16_t>(-vertOrigin));
    // When the saved word was 0 the resource already holds its own value, so nothing needs putting
    // back.
    if (savedVisible != 0) {
        Show();
        // Fetched again because a purgeable resource may have left memory since the first call.
        res = GetResourceCanFail('CNTL', kScrollBarCNTL);
        FailNILRes(res);
        ScrollWriteWord(res, kScrollBarCNTLVisibleOffset, savedVisible);
    }
    Prepare();
    SizeControl(controlHandle, width, height);
    Refresh();
    clickValue = GetControlValue(controlHandle);
    // No ordinary maximum equals -1, so even a first SetMaxValue(0) reaches the control.
    cachedMax = -1;
}

void CScrollBar::SetThumbFunc(ThumbFunc aThumbFunc) { thumbFunc = aThumbFunc; }

void CScrollBar::DoThumbDragged(int16_t delta) {
    if (thumbFunc != nullptr) thumbFunc(this, delta);
}

void CScrollBar::SetMaxValue(int16_t newMax) {
    // Compares with the cache, not the control, so a maximum set on the control directly would go
    // unnoticed here; make changes through this method.
    if (newMax == cachedMax) return;
    Prepare();
    SetControlMaximum(controlHandle, newMax);
    cachedMax = newMax;
}

Rect CScrollBar::FrameInWindow() {
    Rect r{};
    FrameToWindR(&frame, &r);
    return r;
}

void CScrollBar::Draw(Rect*) {
    CView* window = GetTCLWindow();
    if (window != nullptr) {
        LongRect wf{};
        window->GetFrame(&wf);
        Rect windowFrame{};
        LongToQDRect(&wf, &windowFrame);
        Rect bar = FrameInWindow();
        Rect met{};
        // A bar wholly outside the window's frame is not drawn at all.
        if (!SectRect(&windowFrame, &bar, &met)) return;
    }
    if (!printing && IsActive() && enclosure->enabled) {
        if ((**controlHandle).contrlVis != 255) {
            MoveControl(controlHandle, static_cast<int16_t>(-horizOrigin), static_cast<int16_t>(-vertOrigin));
            // Showing a hidden control also draws it, so Draw1Control is needed only when it is
            // visible already. This is the path taken after Deactivate has cleared contrlVis.
            ShowControl(controlHandle);
        } else {
            Draw1Control(controlHandle);
        }
        return;
    }
    // Printing, inactive or in a disabled scroll pane: an empty framed box.
    PenNormal();
    Rect box = FrameInWindow();
    FrameRect(&box);
    InsetRect(&box, 1, 1);
    TheShellForViews().EraseRectKorvan(&box);
}

void CScrollBar::Activate() {
    if (active) return;
    Prepare();
    Rect r = FrameInWindow();
    InsetRect(&r, 1, 1);
    Rect ap = ApertureInWindow();
    // Limits the update to the part of the bar that the aperture lets through.
    SectRect(&r, &ap, &r);
    InvalRect(&r);
    active = true;
    ForceNextPrepare();
}

void CScrollBar::Deactivate() {
    if (!active) return;
    // Cleared before DrawAll, so that Draw takes the empty-box branch.
    active = false;
    ForceNextPrepare();
    (**controlHandle).contrlVis = 0;   // hidden without drawing
    Rect r = FrameInWindow();
    InsetRect(&r, 1, 1);
    DrawAll(&r);
    // The box is already on screen, so its area is taken out of the pending update.
    ValidRect(&r);
}

void CScrollBar::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    CControl::DoClick(hitPt, modifierKeys, when);
    // The enclosure may be another kind of view, so the cast is made only after the class test.
    if (member(enclosure, CScrollPane)) static_cast<CScrollPane*>(enclosure)->AdjustScrollMax();
}

void CScrollBar::Offset(int32_t hOffset, int32_t vOffset, Boolean redraw) {
    // The control moves without being drawn on the way.
    Prepare();
    if (gUtilRgn == nullptr) gUtilRgn = NewRgn();
    // The shared scratch region holds the saved clip until SetClip, so nothing called in between
    // may use it.
    GetClip(gUtilRgn);
    Rect none{0, 0, 0, 0};
    ClipRect(&none);
    CControl::Offset(hOffset, vOffset, redraw);
    SetClip(gUtilRgn);
}
