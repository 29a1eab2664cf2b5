// framework/views/CPanorama.cpp
#include "framework/views/CPanorama.h"

#include <algorithm>
#include <cstdlib>

#include "framework/core/CList.h"
#include "framework/views/ViewTemplate.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/windows/Windows.h"

// Shows a movable part of content larger than the pane. Bounds and position count in scale units,
// while frame, aperture and origin count in pixels; Scroll converts between them and moves all of
// these together, then passes the pixel amounts to the subviews. Keys, automatic scrolling and
// printing all end in Scroll, and an attached scroll pane is told to adjust afterwards. Printing
// scrolls from page to page without redrawing, so AboutToPrint must save the position before the
// first page and DonePrinting brings it back.
DEFINE_CLASS_INFO(CPanorama, CDragPane)

namespace {

// Adapter for the subview list: amounts points to two int32_t, horizontal first, in pixels.
void EnclosureScrolledOf(CObject* pane, void* amounts) {
    const int32_t* a = static_cast<const int32_t*>(amounts);
    static_cast<CPane*>(pane)->EnclosureScrolled(a[0], a[1]);
}

WindowsForPanoramas sNoWindows;
// Starts at the default object and is only ever pointed at another one, so it is never null.
WindowsForPanoramas* sWindows = &sNoWindows;

}  // namespace

WindowsForPanoramas& TheWindowsForPanoramas() { return *sWindows; }
// Keeps only the address, so the object must outlive its use here, until a reset or another call
// replaces it.
void SetWindowsForPanoramas(WindowsForPanoramas& windows) { sWindows = &windows; }
void ResetWindowsForPanoramas() { sWindows = &sNoWindows; }

// One region, made at the first call and shared by all panoramas. Its content lasts only until the
// next scroll, and callers must not dispose of it.
RgnHandle ScrollRegion() {
    static RgnHandle rgn = NewRgn();
    return rgn;
}

// --- Initialisation -----------------------------------------------------------------------------

void CPanorama::IPanorama(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                          int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                          Boolean canDrag, Boolean acceptsDrops) {
    IDragPane(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, canDrag, acceptsDrops);
    printClip = clipPAGE;
    // Needs the frame set up by the call above. With bounds equal to the frame there is nothing to
    // scroll to until SetBounds.
    bounds = frame;
    position = LongPt{bounds.top, bounds.left};
    savedPosition = position;
    horizScale = 1;
    vertScale = 1;
    scrollPane = nullptr;
}

Size CPanorama::TemplateSize() { return kPanoramaTemplateSize; }

// No drag handlers are installed for a panorama made from a template.
void CPanorama::IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) {
    CPane::IViewTemp(anEnclosure, aSupervisor, viewData);
    const TemplateReader t(viewData);
    bounds = LongRect{t.Word(kTemplPanoBounds), t.Word(kTemplPanoBounds + 2), t.Word(kTemplPanoBounds + 4),
                      t.Word(kTemplPanoBounds + 6)};
    // The scales are taken as stored, without the lower limit of SetScales, and must not be 0
    // because they serve as divisors later.
    horizScale = t.Word(kTemplPanoHScale);
    vertScale = t.Word(kTemplPanoVScale);
    position = LongPt{t.Word(kTemplPanoPosition), t.Word(kTemplPanoPosition + 2)};
    savedPosition = position;
    scrollPane = nullptr;
}

// --- Bounds, position and scales ------------------------------------------------------------------

void CPanorama::GetExtent(int32_t* hExtent, int32_t* vExtent) {
    *hExtent = bounds.right - bounds.left;
    *vExtent = bounds.bottom - bounds.top;
}

void CPanorama::GetFramePosition(int32_t* hPos, int32_t* vPos) {
    *hPos = position.h - bounds.left;
    *vPos = position.v - bounds.top;
}

// Counts whole units only: a frame 205 pixels wide at scale 10 spans 20.
void CPanorama::GetFrameSpan(int16_t* hSpan, int16_t* vSpan) {
    *hSpan = static_cast<int16_t>((frame.right - frame.left) / horizScale);
    *vSpan = static_cast<int16_t>((frame.bottom - frame.top) / vertScale);
}

void CPanorama::SetBounds(const LongRect* aBounds) {
    bounds = *aBounds;
    if (scrollPane != nullptr) scrollPane->AdjustScrollMax();
}

void CPanorama::GetBounds(LongRect* theBounds) { *theBounds = bounds; }

// Records the position and calibrates the scroll pane, but moves neither frame nor origin;
// ScrollTo is the call that moves the content.
void CPanorama::SetPosition(const LongPt* aPosition) {
    position = *aPosition;
    if (scrollPane != nullptr) scrollPane->Calibrate();
}

void CPanorama::GetPosition(LongPt* thePosition) { *thePosition = position; }

void CPanorama::SetScales(int16_t hScale, int16_t vScale) {
    // Anything below 2, also 0 or a negative number, becomes 1, which keeps the divisions by scale
    // valid.
    horizScale = hScale < 2 ? 1 : hScale;
    vertScale = vScale < 2 ? 1 : vScale;
    if (scrollPane != nullptr) scrollPane->AdjustScrollMax();
}

void CPanorama::GetScales(int16_t* hScale, int16_t* vScale) {
    *hScale = horizScale;
    *vScale = vertScale;
}

void CPanorama::SetScrollPane(PanoramaScroller* aScrollPane) { scrollPane = aScrollPane; }

void CPanorama::GetSteps(int16_t* hStep, int16_t* vStep) {
    if (scrollPane != nullptr) {
        scrollPane->GetSteps(hStep, vStep);
    } else {
        *hStep = 1;
        *vStep = 1;
    }
}

void CPanorama::GetHomePosition(LongPt* homePos) { *homePos = LongPt{bounds.top, bounds.left}; }

void CPanorama::GetPixelExtent(int32_t* hExtent, int32_t* vExtent) {
    *hExtent = (bounds.right - bounds.left) * horizScale;
    *vExtent = (bounds.bottom - bounds.top) * vertScale;
}

// The changes are per edge, so a left change of -10 widens the pane by 10.
void CPanorama::ResizeFrame(const Rect* delta) {
    width = static_cast<int16_t>(width + delta->right - delta->left);
    height = static_cast<int16_t>(height + delta->bottom - delta->top);
    // The frame keeps its place over the content: each edge moves by its own change.
    frame.top += delta->top;
    frame.left += delta->left;
    frame.bottom += delta->bottom;
    frame.right += delta->right;
    // Position moves in whole units: a left change of 25 pixels at scale 10 adds 2.
    position.h += delta->left / horizScale;
    position.v += delta->top / vertScale;
    ForceNextPrepare();
}

// --- Scrolling ------------------------------------------------------------------------------------------

void CPanorama::Scroll(int32_t hDelta, int32_t vDelta, Boolean redraw) {
    // Deltas come in scale units: 3 at scale 10 is 30 pixels.
    const int32_t hp = horizScale * hDelta;
    const int32_t vp = vertScale * vDelta;
    if (redraw) {
        // Bits are worth moving only if the scroll is shorter than the pane in both directions;
        // otherwise none of the old picture stays visible.
        if (std::abs(hp) < width && std::abs(vp) < height) {
            // What waits to be drawn is drawn before the bits move: an area left blank by a
            // closed dialog would move with them while its update stays where it was.
            if (CView* window = GetTCLWindow(); window != nullptr && window->macPort != nullptr) {
                const RgnHandle pending = reinterpret_cast<WindowPeek>(window->macPort)->updateRgn;
                if (pending != nullptr && !EmptyRgn(pending)) TheWindowsForPanoramas().UpdateWindow(window);
            }
            // Move what stays visible and redraw only the strip it uncovers.
            ForceNextPrepare();
            // ScrollRect and InvalRgn work in the current port's coordinates, so this pane must be
            // prepared, and with the old origin: both calls have to come before the offsets below.
            Prepare();
            Rect r{};
            FrameToQDR(&aperture, &r);
            // The bits move against the scroll: 30 down shifts the picture up by 30 and leaves the
            // uncovered strip in the region.
            ScrollRect(&r, static_cast<int16_t>(-hp), static_cast<int16_t>(-vp), ScrollRegion());
            InvalRgn(ScrollRegion());
        } else {
            Refresh();
        }
    }
    // Frame and origin grow by the same amount, so the pane keeps its place in the window while
    // showing other content. With frame.left 0 and origin -20 it lies at 20; after scrolling 30 it
    // is 30 - 10, again 20.
    OffsetLongRect(&frame, hp, vp);
    OffsetLongRect(&aperture, hp, vp);
    position.h += hDelta;
    position.v += vDelta;
    horizOrigin += hp;
    vertOrigin += vp;
    ForceNextPrepare();
    if (subviews != nullptr) {
        int32_t amounts[2] = {hp, vp};
        subviews->DoForEach1(EnclosureScrolledOf, amounts);
    }
    // The update waits until frame, origin and subviews have moved, so that the uncovered strip is
    // drawn with the new content.
    if (redraw) {
        CView* window = GetTCLWindow();
        if (window != nullptr) TheWindowsForPanoramas().UpdateWindow(window);
    }
}

// Does not limit the target to the bounds; callers do that. The scroll pane is adjusted after the
// move, when position already holds the new value.
void CPanorama::ScrollTo(const LongPt* aPosition, Boolean redraw) {
    Scroll(aPosition->h - position.h, aPosition->v - position.v, redraw);
    if (scrollPane != nullptr) {
        scrollPane->AdjustScrollMax();
        scrollPane->Calibrate();
    }
}

void CPanorama::ScrollToSelection() {}

// The farther out the mouse, the shorter the wait: distance 4 gives 4 ticks, 16 gives 2, and 32 or
// more gives none.
uint32_t CPanorama::AutoScrollDelay(int32_t distance) {
    const int32_t ticks = 4 - distance / 8;
    return ticks > 0 ? static_cast<uint32_t>(ticks) : 0;
}

// Scrolls one step towards a mouse outside the frame, given in frame coordinates, and returns
// false without waiting when there is nowhere to go. If the mouse is out in both directions, the
// vertical distance sets the delay.
Boolean CPanorama::AutoScroll(LongPt mouseLoc) {
    int32_t hs = 0, vs = 0;
    int32_t distance = 4;
    int16_t hSpan, vSpan, hStep, vStep;
    GetFrameSpan(&hSpan, &vSpan);
    GetSteps(&hStep, &vStep);

    if (mouseLoc.h < frame.left) {
        distance = frame.left - mouseLoc.h;
        // The step is cut to what is left: at position 3 with bounds from 0 and a step of 5, it is
        // -3. A position already before the bounds gives a positive number, which is set to 0 so
        // the pane never scrolls away from the mouse.
        hs = std::max(bounds.left - position.h, static_cast<int32_t>(-hStep));
        if (hs > 0) hs = 0;
    } else if (mouseLoc.h > frame.right) {
        distance = mouseLoc.h - frame.right;
        // Likewise at the far edge: bounds to 100, position 85, span 10 and step 8 give 5. Content
        // shorter than the span gives a negative number, hence the check that follows.
        hs = std::min((bounds.right - position.h) - hSpan, static_cast<int32_t>(hStep));
        if (hs < 0) hs = 0;
    }
    if (mouseLoc.v < frame.top) {
        distance = frame.top - mouseLoc.v;
        vs = std::max(bounds.top - position.v, static_cast<int32_t>(-vStep));
        if (vs > 0) vs = 0;
    } else if (mouseLoc.v > frame.bottom) {
        distance = mouseLoc.v - frame.bottom;
        vs = std::min((bounds.bottom - position.v) - vSpan, static_cast<int32_t>(vStep));
        if (vs < 0) vs = 0;
    }
    const int16_t h16 = static_cast<int16_t>(hs);
    const int16_t v16 = static_cast<int16_t>(vs);
    if (h16 == 0 && v16 == 0) return false;

    uint32_t finalTicks = 0;
    Delay(AutoScrollDelay(distance), &finalTicks);
    Scroll(h16, v16, true);
    if (scrollPane != nullptr) scrollPane->Calibrate();
    // Scroll leaves the preparation outdated, so the port gets the new origin before the caller
    // goes on.
    Prepare();
    return true;
}

// --- Keys -------------------------------------------------------------------------------------------------

void CPanorama::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    switch (keyCode) {
    case kKeyHome:
    case kKeyPageUp:
    case kKeyEnd:
    case kKeyPageDown:
        break;
    default:
        CBureaucrat::DoKeyDown(theChar, keyCode, macEvent);
        return;
    }
    // Without a scroll pane the four keys are swallowed, not passed on.
    if (scrollPane == nullptr) return;
    switch (keyCode) {
    case kKeyHome: {
        LongPt home{};
        GetHomePosition(&home);
        ScrollTo(&home, true);
        break;
    }
    case kKeyEnd: {
        int32_t hSize, vSize;
        int16_t hSpan, vSpan;
        GetExtent(&hSize, &vSize);
        scrollPane->GetSpans(&hSpan, &vSpan);
        // Sizes less spans, not the bounds' far edges: bounds need not start at 0, 0.
        const LongPt target{std::max(vSize - vSpan, int32_t{0}), std::max(hSize - hSpan, int32_t{0})};
        ScrollTo(&target, true);
        break;
    }
    case kKeyPageUp:
        scrollPane->DoVertScroll(kPartPageUp);
        scrollPane->AdjustScrollMax();
        break;
    case kKeyPageDown:
        scrollPane->DoVertScroll(kPartPageDown);
        scrollPane->AdjustScrollMax();
        break;
    }
}

// --- Printing ---------------------------------------------------------------------------------------------

void CPanorama::Paginate(PrinterPages* printer, int16_t pageWidth, int16_t pageHeight) {
    // Pages are cut from the pixel extent, bounds times scale: 1200 pixels on pages of 500 make
    // 1200 / 500 + 1 = 3 strips. Neither page measure may be 0.
    int32_t w, h;
    GetPixelExtent(&w, &h);
    // One strip more than the quotient, also for an exact multiple of the page.
    printer->SetStrips(static_cast<int16_t>(w / pageWidth + 1), static_cast<int16_t>(h / pageHeight + 1));
    printer->SetAllStripWidths(pageWidth);
    printer->SetAllStripHeights(pageHeight);
}

void CPanorama::AboutToPrint(int16_t* firstPage, int16_t* lastPage) {
    // PrintPage overwrites position, so it must be saved before the first page.
    savedPosition = position;
    CPane::AboutToPrint(firstPage, lastPage);
}

void CPanorama::PrintPage(int16_t pageNum, int16_t, int16_t, PrinterPages* printer) {
    LongRect area{};
    printer->GetPageArea(pageNum, &area);
    // ScrollTo also works on the scroll pane, which may change the current port; the one being
    // printed to is set again afterwards.
    GrafPtr savedPort;
    GetPort(&savedPort);
    // The page area is in pixels and the position in units: top 600 at scale 12 is position 50.
    const LongPt pagePos{area.top / vertScale, area.left / horizScale};
    ScrollTo(&pagePos, false);
    MacSetPort(savedPort);
    // Must follow the scroll, which changes the origin, and precede Prepare, since the clipPAGE
    // setting clips to this area.
    FrameToWindR(&area, &cPageArea);
    ForceNextPrepare();
    Prepare();
    Rect r{};
    FrameToWindR(&area, &r);
    DrawAll(&r);
    // The area is shared by all panes, so it is emptied once the page is done.
    cPageArea = Rect{0, 0, 0, 0};
}

void CPanorama::DonePrinting() {
    CPane::DonePrinting();
    // Scrolls back only if a page has moved the content.
    if (!EqualLongPt(&position, &savedPosition)) ScrollTo(&savedPosition, false);
}
